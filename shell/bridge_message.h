// What page script sends through the bridge, checked before anything acts on it.
#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace tavro::shell {

struct BridgeMessage {
  std::string command;
  nlohmann::json args;  // whatever the page gave; the router checks its shape
};

// Arguments nested deeper than this (the arguments value itself counts as
// one) are refused, so no later walk of the value can exhaust the stack.
inline constexpr int kMaxArgumentDepth = 64;

// Reads {"id": ..., "cmd": "<name>", "args": <value>}; every fault is an error value.
Result<BridgeMessage> parse_bridge_message(std::string_view text);

}  // namespace tavro::shell
