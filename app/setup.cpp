#include "app/setup.h"

#include "core/registry.h"
#include "menus/app_menu.h"
#include "menus/tray.h"
#include "workspace/workspace.h"

namespace tavro {

shell::Status setup_application(const shell::AppHandle& app) {
  if (auto status = create_workspace(app); !status) return status;
  if (auto status = shell::on_window_event(app, kMainLabel, handle_window_event); !status) return status;
  // The tray's handler is registered before the menu bar's, so it hears each
  // event first; neither acts on the other's ids.
  if (auto status = shell::set_application_menu(app, application_menu()); !status) return status;
  if (auto status = shell::create_tray(app, tray_spec()); !status) return status;
  if (auto status = shell::on_menu_event(app, handle_menu_event); !status) return status;
  return shell::ok();
}

}  // namespace tavro
