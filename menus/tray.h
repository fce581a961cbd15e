// The tray item: a small menu for switching portals and quitting.
#pragma once
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace tavro {

// The tray menu's items, in order: the three portals, then quit.
std::vector<shell::MenuItem> tray_menu();

// The tray item as it is created: its menu, opened by a primary click, and
// its handler.
shell::TraySpec tray_spec();

// Acts on the tray menu's own ids, compared exactly; every other id is left
// to the other handlers. The window itself is left as it is.
void handle_tray_event(const shell::AppHandle& app, std::string_view id);

}  // namespace tavro
