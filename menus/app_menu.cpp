/*
 * Builds the menu bar and turns clicks on its custom items into portal, reload, print and store
 * commands. application_menu assembles six submenus from MenuItem factories. The portal entries
 * take their labels from the registry through portal_for_key, so a label changed there also
 * changes here. handle_menu_event matches the ids given to custom items in application_menu, so an
 * id renamed in one place must be renamed in the other, or its click does nothing. Standard items
 * get no id from MenuItem::of and are not handled here.
 */
#include "menus/app_menu.h"

#include "commands/portal.h"
#include "commands/print.h"
#include "commands/session.h"
#include "core/registry.h"

namespace tavro {

namespace {

using shell::MenuItem;
using shell::StandardItem;

// Turns the registry's label into an owned std::string, the type MenuItem::custom takes.
std::string menu_label(std::string_view key) { return std::string(portal_for_key(key).menu_label); }

}  // namespace

std::vector<MenuItem> application_menu() {
  // Services, Hide, Hide Others and Show All have no counterpart on this
  // desktop, so the application submenu keeps only About and Quit.
  auto app = MenuItem::submenu("Tavro", {
                                            MenuItem::of(StandardItem::About, "About Tavro"),
                                            MenuItem::separator(),
                                            MenuItem::of(StandardItem::Quit, "Quit Tavro"),
                                        });
  // "menu_print" and "menu_switch_store" are the ids handle_menu_event looks for; only print has a
  // shortcut.
  auto file = MenuItem::submenu("File", {
                                            MenuItem::custom("menu_print", "\xF0\x9F\x96\xA8\xEF\xB8\x8F Print Slips / Page", "CmdOrCtrl+P"),
                                            MenuItem::separator(),
                                            MenuItem::custom("menu_switch_store", "\xF0\x9F\x9A\xAA Switch Store / Log Out"),
                                        });
  auto edit = MenuItem::submenu("Edit", {
                                            MenuItem::of(StandardItem::Undo),
                                            MenuItem::of(StandardItem::Redo),
                                            MenuItem::separator(),
                                            MenuItem::of(StandardItem::Cut),
                                            MenuItem::of(StandardItem::Copy),
                                            MenuItem::of(StandardItem::Paste),
                                            MenuItem::of(StandardItem::SelectAll),
                                        });
  // Fullscreen appears here with its own label and again in Window with the default one; both are
  // the same standard item.
  auto view = MenuItem::submenu("View", {
                                            MenuItem::of(StandardItem::Fullscreen, "Toggle Full Screen"),
                                            MenuItem::separator(),
                                            MenuItem::custom("menu_reload", "\xF0\x9F\x94\x84 Reload Active Tab", "CmdOrCtrl+R"),
                                        });
  // Shortcuts 1 to 3 follow the order of the switch_portal branches below, so CmdOrCtrl+2 opens
  // "delivery".
  auto portals = MenuItem::submenu("Portals", {
                                                  MenuItem::custom("menu_admin", menu_label("admin"), "CmdOrCtrl+1"),
                                                  MenuItem::custom("menu_delivery", menu_label("delivery"), "CmdOrCtrl+2"),
                                                  MenuItem::custom("menu_pay", menu_label("pay"), "CmdOrCtrl+3"),
                                              });
  auto window = MenuItem::submenu("Window", {
                                                MenuItem::of(StandardItem::Minimize),
                                                MenuItem::of(StandardItem::Zoom),
                                                MenuItem::of(StandardItem::Fullscreen),
                                                MenuItem::of(StandardItem::CloseWindow),
                                            });
  // The submenus are moved because each holds its own vector of items.
  return {std::move(app), std::move(file), std::move(edit), std::move(view), std::move(portals), std::move(window)};
}

void handle_menu_event(const shell::AppHandle& app, std::string_view id) {
  // Reload and print pass the empty key: the active portal decides.
  if (id == "menu_admin") {
    // The keys passed here must be keys that portal_for_key knows, the same ones used for the
    // labels above.
    switch_portal(app, "admin");
  } else if (id == "menu_delivery") {
    switch_portal(app, "delivery");
  } else if (id == "menu_pay") {
    switch_portal(app, "pay");
  } else if (id == "menu_reload") {
    reload_portal(app, "");
  } else if (id == "menu_print") {
    print_portal(app, "");
  } else if (id == "menu_switch_store") {
    // Unlike the other branches, this one passes no portal key.
    logout_or_switch_store(app);
  }
}

}  // namespace tavro
