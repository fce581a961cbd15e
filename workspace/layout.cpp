#include "workspace/layout.h"

#include "core/layout.h"
#include "core/registry.h"

namespace tavro {

void resize_subviews(const shell::AppHandle& app) {
  if (!shell::window_exists(app, kMainLabel)) return;
  const double scale = shell::scale_factor(app, kMainLabel).value_or(1.0);
  // Unlike at creation there is no fallback size: a guess could shrink views
  // that are already right.
  const auto inner = shell::inner_size(app, kMainLabel);
  if (!inner) return;
  const LogicalRect rect = portal_view_rect(inner.value(), scale);
  for (const Portal& portal : kPortals) {
    if (!shell::webview_exists(app, portal.view_label)) continue;
    (void)shell::set_size(app, portal.view_label, rect.width, rect.height);
    (void)shell::set_position(app, portal.view_label, rect.x, rect.y);
  }
}

}  // namespace tavro
