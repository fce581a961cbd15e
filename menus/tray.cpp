/*
 * Builds the tray menu from the same registry labels as the menu bar and maps its ids back to
 * portal switches or an exit. tray_spec bundles that menu with handle_tray_event and opens it on a
 * primary click.
 */
#include "menus/tray.h"

#include "commands/portal.h"
#include "core/registry.h"

namespace tavro {

namespace {

using shell::MenuItem;

std::string menu_label(std::string_view key) { return std::string(portal_for_key(key).menu_label); }

}  // namespace

std::vector<MenuItem> tray_menu() {
  return {
      MenuItem::custom("tray_admin", menu_label("admin")),
      MenuItem::custom("tray_delivery", menu_label("delivery")),
      MenuItem::custom("tray_pay", menu_label("pay")),
      MenuItem::custom("quit", "Quit Tavro"),
  };
}

shell::TraySpec tray_spec() { return shell::TraySpec{.menu = tray_menu(), .menu_on_left_click = true, .handler = handle_tray_event}; }

void handle_tray_event(const shell::AppHandle& app, std::string_view id) {
  if (id == "tray_admin") {
    switch_portal(app, "admin");
  } else if (id == "tray_delivery") {
    switch_portal(app, "delivery");
  } else if (id == "tray_pay") {
    switch_portal(app, "pay");
  } else if (id == "quit") {
    // Exit status 0 counts only if no earlier exit_app call has already set a status.
    shell::exit_app(app, 0);
  }
}

}  // namespace tavro
