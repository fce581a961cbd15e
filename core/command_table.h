// The commands page script may invoke: names, argument keys and kinds, and
// results. The router walks this table to check arguments before it runs a
// handler.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavro {

enum class ArgKind {
  String,  // present and a JSON string
  Json,    // present, any JSON value, null included
};

enum class ResultKind { Nothing, Boolean, String };

struct ArgSpec {
  std::string_view key;
  ArgKind kind;
};

struct CommandSpec {
  std::string_view name;
  std::span<const ArgSpec> args;  // in the order the handler takes them
  bool takes_handle;
  ResultKind result;
};

inline constexpr std::array<ArgSpec, 1> kPortalArgs{{{"portal", ArgKind::String}}};
inline constexpr std::array<ArgSpec, 1> kUrlArgs{{{"url", ArgKind::String}}};
inline constexpr std::array<ArgSpec, 1> kTextArgs{{{"text", ArgKind::String}}};
inline constexpr std::array<ArgSpec, 3> kAuthArgs{
    {{"token", ArgKind::String}, {"user", ArgKind::Json}, {"csrf", ArgKind::String}}};
inline constexpr std::array<ArgSpec, 1> kTargetUrlArgs{{{"targetUrl", ArgKind::String}}};

inline constexpr std::array<CommandSpec, 15> kCommands{{
    {"switch_portal", kPortalArgs, true, ResultKind::Nothing},
    {"reload_portal", kPortalArgs, true, ResultKind::Nothing},
    {"open_external", kPortalArgs, true, ResultKind::Nothing},
    {"open_url", kUrlArgs, false, ResultKind::Nothing},
    {"read_clipboard", {}, false, ResultKind::String},
    {"insert_order", kTextArgs, true, ResultKind::Nothing},
    {"broadcast_ecosystem_auth", kAuthArgs, true, ResultKind::Nothing},
    {"broadcast_ecosystem_logout", {}, true, ResultKind::Nothing},
    {"logout_or_switch_store", {}, true, ResultKind::Nothing},
    {"open_admin_product_edit", kTargetUrlArgs, true, ResultKind::Nothing},
    {"toggle_fullscreen", {}, true, ResultKind::Nothing},
    {"is_fullscreen", {}, true, ResultKind::Boolean},
    {"start_drag", {}, true, ResultKind::Nothing},
    {"print_portal", kPortalArgs, true, ResultKind::Nothing},
    {"get_app_version", {}, false, ResultKind::String},
}};

// The command of exactly that name (case and length count), or nullptr.
const CommandSpec* find_command(std::string_view name);

// Why the arguments do not fit the command, naming the command and the first
// key that is missing or of the wrong kind; nothing when they fit. A null
// value stands for no argument object at all; any other non-object is refused.
// Members under keys the command does not take are ignored.
std::optional<std::string> argument_error(const CommandSpec& command, const nlohmann::json& args);

}  // namespace tavro
