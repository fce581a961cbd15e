/*
 * Carries session changes to every portal page by evaluating generated scripts in each existing
 * portal view. Store switching and the product editor first bring Store Admin forward with
 * switch_portal, then act on the pages.
 */
#include "commands/session.h"

#include <string>

#include "commands/portal.h"
#include "core/scripts.h"
#include "tavro/settings.h"

namespace tavro {

void broadcast_ecosystem_auth(const shell::AppHandle& app, std::string_view token, const nlohmann::json& user,
                              std::string_view csrf) {
  eval_in_portal_views(app, auth_broadcast_script(token, user, csrf));
}

void broadcast_ecosystem_logout(const shell::AppHandle& app) { eval_in_portal_views(app, logout_broadcast_script()); }

void logout_or_switch_store(const shell::AppHandle& app) {
  // The switch comes first, so Store Admin is the active, visible portal when the sign-out script
  // runs.
  switch_portal(app, "admin");
  eval_in_portal_views(app, sign_out_script(settings::portal_origin));
}

void open_admin_product_edit(const shell::AppHandle& app, std::string_view target_url) {
  switch_portal(app, "admin");
  // The edit script is sent only when admin_view exists after the switch.
  if (!shell::webview_exists(app, "admin_view")) return;
  (void)shell::eval(app, "admin_view", product_edit_script(target_url));
}

}  // namespace tavro
