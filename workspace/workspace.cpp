/*
 * Builds the three portal child views inside window main and lays them out again after resize or
 * scale changes.
 */
#include "workspace/workspace.h"

#include "core/registry.h"
#include "tavro/settings.h"
#include "workspace/integration_script.h"
#include "workspace/layout.h"
#include "workspace/navigation.h"

namespace tavro {

shell::Status create_workspace(const shell::AppHandle& app) {
  if (!shell::window_exists(app, kMainLabel)) return shell::error("window not found");
  const double scale = shell::scale_factor(app, kMainLabel).value_or(1.0);
  // Without a readable size, 2880x1840 is used, whereas resize_subviews leaves the views alone in
  // that case.
  const auto inner = shell::inner_size(app, kMainLabel).value_or(PhysicalSize{2880, 1840});
  const auto rect = portal_view_rect(inner, scale);
  for (const auto& portal : kPortals) {
    shell::ChildWebView spec;
    spec.label = std::string(portal.view_label);
    spec.url = home_url_for_key(settings::portal_origin, portal.key);
    spec.init_script = std::string(kIntegrationScript);
    // The label is captured by value, so the hook keeps its own copy after spec is moved.
    spec.on_navigation = [label = spec.label](const shell::AppHandle& handle, const std::string& url) {
      return handle_portal_navigation(handle, label, url);
    };
    spec.rect = rect;
    // Stops at the first failure, leaving any views already created in place.
    if (auto status = shell::create_child_webview(app, kMainLabel, std::move(spec)); !status) return status;
  }
  (void)shell::hide(app, "delivery_view");
  (void)shell::hide(app, "pay_view");
  (void)shell::show(app, "admin_view");
  return shell::ok();
}

void handle_window_event(const shell::AppHandle& app, shell::WindowEvent event) {
  if (event == shell::WindowEvent::Resized || event == shell::WindowEvent::ScaleFactorChanged) resize_subviews(app);
}

}  // namespace tavro
