/*
 * Applies the portal navigation policy to a view's requested URL: the decision is computed first,
 * then its side effects run, then its verdict is returned.
 */
#include "workspace/navigation.h"

#include "commands/portal.h"
#include "commands/session.h"
#include "core/navigation_policy.h"
#include "tavro/settings.h"

namespace tavro {

bool handle_portal_navigation(const shell::AppHandle& app, std::string_view view_label, const std::string& url) {
  const auto decision = decide_portal_navigation(view_label, url, settings::portal_domain);
  // Effects run in the order the policy listed them, all before the answer is returned, whether or
  // not the load is allowed.
  for (const auto& effect : decision.effects) {
    switch (effect.kind) {
      case NavigationEffectKind::switch_portal:
        switch_portal(app, effect.value);
        break;
      case NavigationEffectKind::open_admin_product_edit:
        open_admin_product_edit(app, effect.value);
        break;
      case NavigationEffectKind::open_in_browser:
        open_url(effect.value);
        break;
    }
  }
  return decision.allow;
}

}  // namespace tavro
