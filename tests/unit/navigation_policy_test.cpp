/*
 * Checks decide_portal_navigation. Given the view a navigation starts in, the target URL and the
 * portal domain, it says whether the load may go ahead and which effects to run instead: bring
 * another portal forward, open a product edit, or hand the URL to the system browser. The helpers
 * below build the expected decisions. expect_decisions runs every case against kDomain and prints
 * both decisions when they differ.
 */
#include <gtest/gtest.h>

#include "core/navigation_policy.h"

namespace tavro {
namespace {

constexpr std::string_view kDomain = "tavro.example";

NavigationDecision allow() { return {true, {}}; }
NavigationDecision cancel() { return {false, {}}; }
// Every decision that carries an effect also refuses the load and carries exactly one effect.
NavigationDecision switch_to(const char* key) { return {false, {{NavigationEffectKind::switch_portal, key}}}; }
NavigationDecision product_edit(const char* url) {
  return {false, {{NavigationEffectKind::open_admin_product_edit, url}}};
}
NavigationDecision browser(const char* url) { return {false, {{NavigationEffectKind::open_in_browser, url}}}; }

std::string describe(const NavigationDecision& d) {
  std::string text = d.allow ? "allow" : "cancel";
  // Effect kinds print as their numeric value, because the enum has no text form here.
  for (const auto& e : d.effects) text += " [" + std::to_string(static_cast<int>(e.kind)) + " " + e.value + "]";
  return text;
}

struct Case {
  const char* view;
  const char* url;
  NavigationDecision want;
};

void expect_decisions(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const auto got = decide_portal_navigation(c.view, c.url, kDomain);
    // The decisions are compared with == inside EXPECT_TRUE, so the describe strings supply the
    // readable failure message.
    EXPECT_TRUE(got == c.want) << c.view << " " << c.url << ": got " << describe(got) << ", want "
                               << describe(c.want);
  }
}

TEST(NavigationPolicy, PortalPagesStayInTheirOwnView) {
  // A path with /index.html or containing "delivery" means delivery, even /pay/index.html. A path
  // with "/pay/" or containing "payment" means pay. shop-admin.html means admin, unless its
  // fragment is a product edit, which outside admin_view becomes the product-edit effect carrying
  // the full URL. A page of the view's own portal loads.
  expect_decisions({
      // Each view's home loads at start-up.
      {"admin_view", "https://portal.tavro.example/shop-admin.html", allow()},
      {"delivery_view", "https://portal.tavro.example/index.html", allow()},
      {"pay_view", "https://portal.tavro.example/pay/", allow()},
      // Another portal's page brings that portal forward instead.
      {"delivery_view", "https://portal.tavro.example/shop-admin.html", switch_to("admin")},
      {"pay_view", "https://portal.tavro.example/shop-admin.html?x=1", switch_to("admin")},
      {"delivery_view", "https://portal.tavro.example/shop-admin.html#product-edit/5",
       product_edit("https://portal.tavro.example/shop-admin.html#product-edit/5")},
      {"admin_view", "https://portal.tavro.example/shop-admin.html#product-edit/5", allow()},
      {"admin_view", "https://portal.tavro.example/index.html", switch_to("delivery")},
      {"pay_view", "https://portal.tavro.example/pay/index.html", switch_to("delivery")},
      {"admin_view", "https://portal.tavro.example/delivery-report", switch_to("delivery")},
      {"delivery_view", "https://portal.tavro.example/delivery/track?id=1", allow()},
      {"admin_view", "https://portal.tavro.example/pay/", switch_to("pay")},
      {"delivery_view", "https://portal.tavro.example/payment/status", switch_to("pay")},
      {"pay_view", "https://portal.tavro.example/payment/status", allow()},
      // A login page loads wherever it is asked for, even when named only in the query.
      {"pay_view", "https://portal.tavro.example/login.html", allow()},
      {"admin_view", "https://portal.tavro.example/pay/?next=login.html", allow()},
      {"delivery_view", "https://portal.tavro.example/shop-admin.html?back=login.html", allow()},
      // Pages no rule names load in any view.
      {"admin_view", "https://portal.tavro.example/", allow()},
      {"pay_view", "https://portal.tavro.example/settings", allow()},
  });
}

TEST(NavigationPolicy, PortalHosts) {
  expect_decisions({
      {"admin_view", "https://tavro.example/pay/", switch_to("pay")},
      {"admin_view", "https://shop.portal.tavro.example/pay/", switch_to("pay")},
      {"admin_view", "https://PORTAL.Tavro.Example/pay/", switch_to("pay")},
      {"admin_view", "http://portal.tavro.example:8443/pay/", switch_to("pay")},
      {"admin_view", "http://localhost:8080/pay/", switch_to("pay")},
      {"pay_view", "http://localhost:8080/pay/", allow()},
      {"admin_view", "http://127.0.0.1:5500/index.html", switch_to("delivery")},
      {"admin_view", "http://127.1/index.html", switch_to("delivery")},
      // Only a dot before the domain makes a subdomain.
      {"admin_view", "https://xtavro.example/pay/", browser("https://xtavro.example/pay/")},
      {"admin_view", "https://tavro.example.evil.example/pay/", browser("https://tavro.example.evil.example/pay/")},
      {"admin_view", "https://localhost.evil.example/", browser("https://localhost.evil.example/")},
      {"delivery_view", "https://evil.example/shop-admin.html", browser("https://evil.example/shop-admin.html")},
  });
}

TEST(NavigationPolicy, ForeignPagesGoToTheBrowserExceptGatewaysInQuickPay) {
  // The gateway hosts listed here load only in pay_view, and only when the gateway's name is in
  // the host rather than the query. Elsewhere, these and any other foreign pages go to the
  // browser. File URLs in any case, and text without a scheme, are cancelled with no effect.
  expect_decisions({
      {"pay_view", "https://sandbox.sslcommerz.com/gwprocess/v4", allow()},
      {"pay_view", "https://checkout.bkash.com/", allow()},
      {"pay_view", "https://secure.aamarpay.com/pay", allow()},
      {"pay_view", "https://engine.shurjopay.com.bd/", allow()},
      {"admin_view", "https://sandbox.sslcommerz.com/gwprocess/v4",
       browser("https://sandbox.sslcommerz.com/gwprocess/v4")},
      {"delivery_view", "https://checkout.bkash.com/", browser("https://checkout.bkash.com/")},
      // The marker must be in the host.
      {"pay_view", "https://example.com/?via=bkash", browser("https://example.com/?via=bkash")},
      {"delivery_view", "https://example.com/page", browser("https://example.com/page")},
      // The browser opener takes no file URLs and nothing that is not absolute.
      {"admin_view", "file:///etc/passwd", cancel()},
      {"pay_view", "FILE:///tmp/sslcommerz.html", cancel()},
      {"admin_view", "not a url", cancel()},
      {"admin_view", "", cancel()},
  });
}

TEST(NavigationPolicy, ActionUrlsNeverLoad) {
  // Action URLs are never loaded. Both action schemes shown are matched case-insensitively and
  // need "://", and the url query value is percent-decoded with + read as space. open-url sends
  // the value to the browser only if it is an absolute non-file URL. switch-portal uses the first
  // value as given, and product-edit passes the decoded URL on. An empty, missing or rejected
  // value, an unknown action, or a missing "//" cancels with no effect.
  expect_decisions({
      {"admin_view", "tavro-action://open-url?url=https%3A%2F%2Fexample.com%2Fa%3Fb%3D1",
       browser("https://example.com/a?b=1")},
      {"admin_view", "tavro-action://open-url?url=", cancel()},
      {"admin_view", "tavro-action://open-url", cancel()},
      {"admin_view", "tavro-action://open-url?url=file%3A%2F%2F%2Fetc%2Fpasswd", cancel()},
      {"admin_view", "tavro-action://open-url?url=not+a+url", cancel()},
      {"delivery_view", "tavro-action://switch-portal?url=pay&url=delivery", switch_to("pay")},
      {"delivery_view", "tavro-action://switch-portal?url=a+b", switch_to("a b")},
      {"delivery_view", "tavro-action://switch-portal?url=a%2Bb", switch_to("a+b")},
      {"delivery_view", "tavro-action://switch-portal?other=pay", cancel()},
      {"pay_view", "tavro-action://product-edit?url=https%3A%2F%2Fportal.tavro.example%2Fshop-admin.html%23product-edit%2F5",
       product_edit("https://portal.tavro.example/shop-admin.html#product-edit/5")},
      {"admin_view", "tavro-action://reload?url=x", cancel()},
      {"admin_view", "tavro-action:switch-portal?url=pay", cancel()},
      {"admin_view", "myrtalune-action://switch-portal?url=delivery", switch_to("delivery")},
      {"admin_view", "Tavro-Action://open-url?url=https%3A%2F%2Fexample.com%2F", browser("https://example.com/")},
  });
}

}  // namespace
}  // namespace tavro
