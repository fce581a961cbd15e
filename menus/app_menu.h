// The application menu: the menu bar's six submenus and the handler of its
// custom items.
#pragma once
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace tavro {

// "Tavro", "File", "Edit", "View", "Portals" and "Window", left to right.
std::vector<shell::MenuItem> application_menu();

// Acts on the menu bar's own ids, compared exactly; every other id is left to
// the other handlers.
void handle_menu_event(const shell::AppHandle& app, std::string_view id);

}  // namespace tavro
