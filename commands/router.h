// The command router: dispatches commands invoked from page script.
#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/shell.h"

namespace tavro {

// Fits shell::CommandRouter. Answers false for a name that is not exactly one
// of the commands. Otherwise checks the arguments, answering an error that
// names the command and the key when one is missing or of the wrong kind, and
// else runs the handler and answers its result (null, a boolean or a string)
// exactly once; read_clipboard answers later, when the text has arrived.
bool route_command(const shell::AppHandle& app, std::string_view command, const nlohmann::json& args,
                   shell::Responder& respond);

}  // namespace tavro
