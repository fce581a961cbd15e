// The decision a portal view asks for before each navigation: keep each
// portal's pages in its own view, let payment gateways load in Quick Pay,
// send other links to the default browser and carry out action URLs. The
// decision only names its effects; the caller runs them in order.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

enum class NavigationEffectKind {
  switch_portal,            // value: the portal key
  open_admin_product_edit,  // value: the URL text
  open_in_browser,          // value: the URL text, already accepted by browser_may_open
};

struct NavigationEffect {
  NavigationEffectKind kind;
  std::string value;
  bool operator==(const NavigationEffect&) const = default;
};

struct NavigationDecision {
  bool allow = false;
  std::vector<NavigationEffect> effects;
  bool operator==(const NavigationDecision&) const = default;
};

// The domain itself, its subdomains, "localhost" and "127.0.0.1"; the host
// as the URL parser gives it, without a port.
bool is_portal_host(std::string_view host, std::string_view portal_domain);

// The browser opener takes only absolute URLs whose scheme is not file.
bool browser_may_open(std::string_view url_text);

// url_text is the full URL as the web engine reports it; the portal rules
// look for substrings of it.
NavigationDecision decide_portal_navigation(std::string_view view_label, std::string_view url_text,
                                            std::string_view portal_domain);

}  // namespace tavro
