/*
 * Acts on the portal views through the shell: each function looks views up by label and skips
 * missing ones, and failures of eval, show, hide and focus are ignored. switch_portal is the
 * shared step, and the order and session commands reuse it.
 */
#include "commands/portal.h"

#include <string>

#include "core/active_portal.h"
#include "core/open_target.h"
#include "core/registry.h"
#include "core/scripts.h"
#include "tavro/settings.h"
#include "workspace/layout.h"

namespace tavro {

namespace {

// The one way to the desktop's opener, so it only ever sees accepted targets.
void open_with_system(std::string_view text) {
  // Only a target returned by accepted_open_target reaches the opener; any other text is silently
  // dropped.
  if (auto target = accepted_open_target(text)) (void)shell::launch_system_opener(*target);
}

}  // namespace

std::string resolved_portal_key(const shell::AppHandle& app, std::string_view portal) {
  return resolve_portal_key(portal, app.state<ActivePortal>());
}

void eval_in_portal_views(const shell::AppHandle& app, std::string_view script) {
  for (const Portal& portal : kPortals) {
    if (!shell::webview_exists(app, portal.view_label)) continue;
    (void)shell::eval(app, portal.view_label, std::string(script));
  }
}

void switch_portal(const shell::AppHandle& app, std::string_view portal) {
  const std::string_view target = view_label_for_key(portal);
  // The key is recorded even when no view carries its label; a missing ActivePortal state is
  // simply skipped.
  if (auto* active = app.state<ActivePortal>()) active->set(portal);
  resize_subviews(app);
  for (const Portal& each : kPortals) {
    if (!shell::webview_exists(app, each.view_label)) continue;
    if (each.view_label != target) {
      (void)shell::hide(app, each.view_label);
      continue;
    }
    (void)shell::show(app, each.view_label);
    (void)shell::focus(app, each.view_label);
    (void)shell::eval(app, each.view_label, std::string(portal_activation_script()));
  }
  resize_subviews(app);
  // The window's own view carries the label "main" too, so one lookup covers both.
  (void)shell::eval(app, kMainLabel, tab_sync_script(portal));
}

void reload_portal(const shell::AppHandle& app, std::string_view portal) {
  // An empty key resolves to the active portal before the label lookup; when that view is absent,
  // nothing is reloaded.
  const std::string_view label = view_label_for_key(resolved_portal_key(app, portal));
  if (!shell::webview_exists(app, label)) return;
  (void)shell::eval(app, label, std::string(reload_script()));
}

void open_external(const shell::AppHandle& app, std::string_view portal) {
  // The home URL goes through the same filter as any URL from a page.
  open_with_system(home_url_for_key(settings::portal_origin, resolved_portal_key(app, portal)));
}

void open_url(std::string_view url) { open_with_system(url); }

}  // namespace tavro
