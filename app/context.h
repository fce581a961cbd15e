// The application context: configuration, access policy and shell files.
#pragma once
#include "shell/shell.h"

namespace tavro {

inline constexpr std::string_view kWindowTitle = "Tavro Ecosystem Workstation";

// Throws when a compiled-in setting cannot be used.
shell::Context build_context();

}  // namespace tavro
