#include "commands/print.h"

#include <string>

#include "commands/portal.h"
#include "core/registry.h"

namespace tavro {

void print_portal(const shell::AppHandle& app, std::string_view portal) {
  std::string label(view_label_for_key(resolved_portal_key(app, portal)));
  // The print dialog belongs to the main thread; the task looks the view up
  // there, since it may be gone by the time the task runs.
  (void)shell::run_on_main(app, [label = std::move(label)](const shell::AppHandle& main_app) {
    if (!shell::webview_exists(main_app, label)) return;
    (void)shell::print(main_app, label);
  });
}

}  // namespace tavro
