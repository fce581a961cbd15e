// Printing a portal's page.
#pragma once
#include <string_view>

#include "shell/shell.h"

namespace tavro {

// Hands the print of the portal's view to the main thread; an empty key means
// the active portal. Visibility does not change.
void print_portal(const shell::AppHandle& app, std::string_view portal);

}  // namespace tavro
