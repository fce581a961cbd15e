/*
 * Decides, for one portal view and URL, whether the load goes ahead and which effects follow.
 * Action-scheme URLs never load and only yield effects. Portal-host URLs are routed by substring
 * to the view that owns them. In pay_view, gateway hosts load. Everything else is refused and,
 * where browser_may_open allows, handed to the browser.
 */
#include "core/navigation_policy.h"

#include <array>

#include "core/url.h"

namespace tavro {
namespace {

constexpr std::array<std::string_view, 4> kPaymentGatewayMarkers{"bkash", "sslcommerz", "aamarpay", "shurjopay"};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

void open_in_browser(NavigationDecision& decision, std::string_view url_text) {
  // A refused target, such as a file: URL or unparsable text, adds no effect at all.
  if (browser_may_open(url_text)) {
    decision.effects.push_back({NavigationEffectKind::open_in_browser, std::string(url_text)});
  }
}

// Action URLs never load, whatever the action asks for.
NavigationDecision decide_action(const Url& url) {
  NavigationDecision decision;
  // A missing or empty url parameter does nothing, and so does an unknown action host.
  const std::string value = form_query_value(url.query, "url").value_or("");
  if (value.empty()) return decision;
  if (url.host == "open-url") {
    open_in_browser(decision, value);
  } else if (url.host == "product-edit") {
    decision.effects.push_back({NavigationEffectKind::open_admin_product_edit, value});
  } else if (url.host == "switch-portal") {
    decision.effects.push_back({NavigationEffectKind::switch_portal, value});
  }
  return decision;
}

// Another portal's page is not loaded here: that portal's view comes forward
// with the page it already shows.
NavigationDecision switch_to(std::string_view key) {
  return {false, {{NavigationEffectKind::switch_portal, std::string(key)}}};
}

NavigationDecision decide_portal_page(std::string_view view_label, std::string_view url_text) {
  // Checked first, so a login page loads in whichever view asks for it.
  if (contains(url_text, "login.html")) return {true, {}};
  if (contains(url_text, "shop-admin.html")) {
    if (view_label == "admin_view") return {true, {}};
    // An admin product-edit page reached from another view goes to the edit effect rather than to
    // a plain switch.
    if (contains(url_text, "product-edit")) {
      return {false, {{NavigationEffectKind::open_admin_product_edit, std::string(url_text)}}};
    }
    return switch_to("admin");
  }
  if (contains(url_text, "index.html") || contains(url_text, "/delivery")) {
    return view_label == "delivery_view" ? NavigationDecision{true, {}} : switch_to("delivery");
  }
  if (contains(url_text, "/pay/") || contains(url_text, "/payment/")) {
    return view_label == "pay_view" ? NavigationDecision{true, {}} : switch_to("pay");
  }
  return {true, {}};
}

}  // namespace

bool is_portal_host(std::string_view host, std::string_view portal_domain) {
  // Loopback hosts count whatever the portal domain, even an empty one.
  if (host == "localhost" || host == "127.0.0.1") return true;
  if (host.empty() || portal_domain.empty()) return false;
  // The dot check keeps look-alikes out: with domain shop.test, a.shop.test matches but
  // myshop.test does not.
  return host == portal_domain || (host.size() > portal_domain.size() && host.ends_with(portal_domain) &&
                                   host[host.size() - portal_domain.size() - 1] == '.');
}

bool browser_may_open(std::string_view url_text) {
  const auto url = parse_absolute_url(url_text);
  return url && url->scheme != "file";
}

NavigationDecision decide_portal_navigation(std::string_view view_label, std::string_view url_text,
                                            std::string_view portal_domain) {
  const auto url = parse_absolute_url(url_text);
  // Both action schemes take the same path.
  if (url && (url->scheme == "tavro-action" || url->scheme == "myrtalune-action")) return decide_action(*url);
  if (url && is_portal_host(url->host, portal_domain)) return decide_portal_page(view_label, url_text);
  if (url && view_label == "pay_view") {
    for (std::string_view marker : kPaymentGatewayMarkers) {
      // A marker anywhere in the host lets it load, but only in pay_view; in other views such
      // hosts go to the browser.
      if (contains(url->host, marker)) return {true, {}};
    }
  }
  // The fallback never loads in the view, because allow stays false.
  NavigationDecision decision;
  open_in_browser(decision, url_text);
  return decision;
}

}  // namespace tavro
