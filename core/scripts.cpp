/*
 * Builds the JavaScript texts the native side runs in page views. Caller values go in only through
 * the JSON literal helpers, apart from the sign-out origin, which is appended as written. Every
 * call of a page-defined function is guarded by a typeof or && test, so a page without that
 * function ignores the script.
 */
#include "core/scripts.h"

#include "core/json_text.h"

namespace tavro {

std::string_view portal_activation_script() {
  return "document.documentElement.classList.add('is-mac-app'); window.dispatchEvent(new Event('resize')); "
         "if (typeof window.checkEcosystemAuth === 'function') { window.checkEcosystemAuth(true); }";
}

// The && short-circuit skips the call when the page has no setActiveTabUi.
std::string tab_sync_script(std::string_view portal_key) {
  std::string script = "window.setActiveTabUi && window.setActiveTabUi(";
  append_json_string_literal(script, portal_key);
  script += ");";
  return script;
}

std::string_view reload_script() { return "window.location.reload();"; }

std::string paste_order_script(std::string_view order_text) {
  // The literal is built once and used in both messages; the target origin '*' puts no limit on
  // the receiving window's origin.
  const std::string text = json_string_literal(order_text);
  return "window.postMessage({ type: 'TAVRO_AUTO_PASTE_ORDER', text: " + text +
         " }, '*'); window.postMessage({ type: 'MYRTALUNE_AUTO_PASTE_ORDER', text: " + text + " }, '*');";
}

// The hook gets its arguments in the order token, user object, csrf; the user value is spliced in
// as JSON text, which the engine reads as an object literal.
std::string auth_broadcast_script(std::string_view token, const nlohmann::json& user, std::string_view csrf) {
  std::string script = "if (typeof window.receiveEcosystemSync === 'function') { window.receiveEcosystemSync(";
  append_json_string_literal(script, token);
  script += ", ";
  script += compact_json(user);
  script += ", ";
  append_json_string_literal(script, csrf);
  script += "); }";
  return script;
}

std::string_view logout_broadcast_script() {
  // The doubled braces are deliberate: they make a nested block.
  return "if (typeof window.receiveEcosystemLogout === 'function') {{ window.receiveEcosystemLogout(); }}";
}

std::string sign_out_script(std::string_view portal_origin) {
  // Storage access sits in try/catch so that a throwing localStorage still lets the redirect run;
  // location.replace adds no history entry for the signed-out page.
  std::string script =
      "try { localStorage.removeItem('mx_session_token'); localStorage.removeItem('mx_auth_token'); "
      "localStorage.removeItem('saas_active_shop'); } catch(e){} window.location.replace('";
  script += portal_origin;
  script += "/login.html');";
  return script;
}

std::string product_edit_script(std::string_view target_url) {
  const std::string url = json_string_literal(target_url);
  // Without the page's editor function, the fallback uses the text after the first '#' (up to any
  // second '#'), or the whole text when there is none, as the new hash. For example,
  // "/shop-admin.html#edit/42" gives "edit/42", and handleHash then runs if it is defined.
  return "if (typeof window.navigateToProductEdit === 'function') { window.navigateToProductEdit(" + url +
         "); } else { var raw = " + url +
         "; var h = raw.indexOf('#') !== -1 ? raw.split('#')[1] : raw; window.location.hash = h; "
         "if (typeof window.handleHash === 'function') window.handleHash(); }";
}

}  // namespace tavro
