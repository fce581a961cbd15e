/*
 * Finds commands in kCommands by a linear scan and checks an argument object against a command's
 * ArgSpec list, reporting only the first mismatch.
 */
#include "core/command_table.h"

namespace tavro {

const CommandSpec* find_command(std::string_view name) {
  for (const CommandSpec& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

std::optional<std::string> argument_error(const CommandSpec& command, const nlohmann::json& args) {
  const std::string name(command.name);
  if (!args.is_object() && !args.is_null()) {
    return "invalid args for command `" + name + "`: expected an object, found " + args.type_name();
  }
  for (const ArgSpec& arg : command.args) {
    const std::string key(arg.key);
    const std::string prefix = "invalid args `" + key + "` for command `" + name + "`: ";
    // find() on null answers end(), so no argument object reads as all keys missing.
    const auto member = args.find(key);
    // Json-kind keys must still be present, but a present null passes them.
    if (member == args.end()) return prefix + "missing required key";
    if (arg.kind == ArgKind::String && !member->is_string()) {
      // switch_portal with {"portal":3} gives "invalid args `portal` for command `switch_portal`:
      // expected a string, found number".
      return prefix + "expected a string, found " + member->type_name();
    }
  }
  return std::nullopt;
}

}  // namespace tavro
