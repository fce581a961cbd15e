#include "app/setup.h"

#include "core/registry.h"
#include "workspace/workspace.h"

namespace tavro {

shell::Status setup_application(const shell::AppHandle& app) {
  if (auto status = create_workspace(app); !status) return status;
  if (auto status = shell::on_window_event(app, kMainLabel, handle_window_event); !status) return status;
  return shell::ok();
}

}  // namespace tavro
