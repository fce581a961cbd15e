#include "shell/bridge_message.h"

namespace tavro::shell {

Result<BridgeMessage> parse_bridge_message(std::string_view text) {
  // The message object is depth 0, so its arguments value opens at depth 1.
  // Only opening brackets count: a member of the deepest allowed object is fine.
  bool too_deep = false;
  auto limit_depth = [&too_deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                       event == nlohmann::json::parse_event_t::array_start;
    if (opens && depth > kMaxArgumentDepth) too_deep = true;
    return !too_deep;
  };
  nlohmann::json message = nlohmann::json::parse(text.begin(), text.end(), limit_depth, false);
  if (too_deep) return error("arguments are nested too deeply");
  if (message.is_discarded() || !message.is_object()) return error("malformed bridge message");
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return error("malformed bridge message: no command name");
  BridgeMessage result;
  result.command = cmd->get<std::string>();
  auto args = message.find("args");
  result.args = args == message.end() ? nlohmann::json::object() : std::move(*args);
  return result;
}

}  // namespace tavro::shell
