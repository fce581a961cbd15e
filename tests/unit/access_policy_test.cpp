/*
 * These tests check the access policy that make_access_policy builds from a sibling web origin and
 * a local origin, and that access_allowed applies to a command, the calling page's URL, its
 * webview label and its window label. Application commands such as switch_portal pass only from
 * pages on the local scheme and host. Permitted built-in operations such as window.title also pass
 * from https pages on the sibling host or its subdomains. Refused or unknown built-ins never pass.
 * Further tests pin the size of the permitted set by facility, which names count as built-ins, and
 * the wording of a refusal.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/access_policy.h"

namespace tavro {
namespace {

// Each test gets a fresh policy, so a test may change its fields, as the webview wildcard test
// does, without affecting the others.
class AccessPolicyTest : public ::testing::Test {
 protected:
  AccessPolicy policy = make_access_policy("https://tavro-hub.example", "tavro://localhost").value();

  // View and window default to "main", so most cases differ only in page URL and view label.
  bool allowed(std::string_view command, std::string_view page, std::string_view view = "main",
               std::string_view window = "main") const {
    return access_allowed(policy, {command, page, view, window});
  }
};

TEST_F(AccessPolicyTest, DecisionByCallerAndKindOfCommand) {
  struct Case {
    const char* page;
    const char* view;
    bool app_command;
    bool permitted_builtin;
  };
  // The sibling rows show https only, the bare host or a subdomain, and port 443 treated as the
  // default while 8443 is refused. "eviltavro-hub.example" is refused even though it ends with the
  // sibling host's text.
  const Case cases[] = {
      {"tavro://localhost/index.html", "main", true, true},
      {"tavro://localhost/", "main", true, true},
      {"https://app.tavro-hub.example/x/y?q=1#f", "admin_view", false, true},
      {"https://tavro-hub.example/", "pay_view", false, true},
      {"https://tavro-hub.example:443/a?b#c", "main", false, true},
      {"https://tavro-hub.example:8443/", "main", false, false},
      {"http://tavro-hub.example/", "main", false, false},
      {"http://app.tavro-hub.example/", "main", false, false},
      {"https://eviltavro-hub.example/", "main", false, false},
      {"https://portal.tavro.example/shop-admin.html", "admin_view", false, false},
      {"https://sandbox.sslcommerz.com/gwprocess/v4", "pay_view", false, false},
      // Local means the local scheme and host together.
      {"tavro://evil/index.html", "main", false, false},
      {"https://localhost/index.html", "main", false, false},
      {"", "main", false, false},
      {"not a url", "main", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allowed("switch_portal", c.page, c.view), c.app_command) << c.page;
    EXPECT_EQ(allowed("window.title", c.page, c.view), c.permitted_builtin) << c.page;
    // From every page in the table, window.set_title and an unknown window operation are refused.
    EXPECT_FALSE(allowed("window.set_title", c.page, c.view)) << c.page;
    EXPECT_FALSE(allowed("window.frobnicate", c.page, c.view)) << c.page;
  }
}

// A page on the portal host with a portal view label is refused both an application command and a
// permitted built-in.
TEST_F(AccessPolicyTest, PortalPagesCannotUseTheBridge) {
  for (const char* command : {"switch_portal", "print_portal", "webview.print"}) {
    EXPECT_FALSE(allowed(command, "https://portal.tavro.example/index.html", "delivery_view")) << command;
  }
}

// The local shell page reaches drag, maximize, print and clipboard, but full-screen, close,
// webview creation and app.hide are refused even from there.
TEST_F(AccessPolicyTest, ShellPageReachesDragPrintAndCommands) {
  for (const char* command : {"window.start_dragging", "window.toggle_maximize", "webview.print", "read_clipboard"}) {
    EXPECT_TRUE(allowed(command, "tavro://localhost/index.html")) << command;
  }
  for (const char* command : {"window.set_fullscreen", "window.close", "webview.create", "app.hide"}) {
    EXPECT_FALSE(allowed(command, "tavro://localhost/index.html")) << command;
  }
}

// The default policy admits any view in any window. Once webview_patterns is emptied, only the
// window label "main" admits the caller, and a view named "main" in another window does not.
TEST_F(AccessPolicyTest, WebViewWildcardOrMainWindowAdmitsTheCaller) {
  EXPECT_TRUE(allowed("window.title", "tavro://localhost/", "other_view", "other_window"));
  policy.webview_patterns.clear();
  EXPECT_TRUE(allowed("window.title", "tavro://localhost/", "other_view", "main"));
  EXPECT_FALSE(allowed("window.title", "tavro://localhost/", "main", "other_window"));
  // Application commands from local content skip the grant altogether.
  EXPECT_TRUE(allowed("switch_portal", "tavro://localhost/", "main", "other_window"));
}

// The sibling host comes back lowercased with the default port removed. An origin without a
// scheme, or a local origin without a host, yields no policy.
TEST(AccessPolicy, OriginsMustBeAbsoluteWithAHost) {
  const auto policy = make_access_policy("https://Tavro-Hub.example:443", "tavro://localhost");
  ASSERT_TRUE(policy);
  EXPECT_EQ(policy->sibling_host, "tavro-hub.example");
  EXPECT_EQ(policy->local_scheme, "tavro");
  EXPECT_EQ(policy->local_host, "localhost");
  EXPECT_FALSE(make_access_policy("tavro-hub.example", "tavro://localhost"));
  EXPECT_FALSE(make_access_policy("https://tavro-hub.example", "tavro:index.html"));
}

TEST(AccessPolicy, PermittedSetHas94DistinctOperationsByFacility) {
  const std::set<std::string_view> names(kPermittedBuiltins.begin(), kPermittedBuiltins.end());
  // The set holds 94 distinct names, and the facility counts below also add up to 94
  // (8+4+5+22+8+1+12+5+29), so the array has no duplicates.
  EXPECT_EQ(names.size(), 94u);
  std::map<std::string_view, int> per_facility;
  for (std::string_view name : kPermittedBuiltins) {
    ASSERT_TRUE(is_builtin_operation(name)) << name;
    // The key keeps the dot, so "window.title" counts under "window.".
    ++per_facility[name.substr(0, name.find('.') + 1)];
  }
  const std::map<std::string_view, int> want{
      {"app.", 8},  {"event.", 4},     {"image.", 5}, {"menu.", 22},    {"path.", 8},
      {"resources.", 1}, {"tray.", 12}, {"webview.", 5}, {"window.", 29},
  };
  EXPECT_EQ(per_facility, want);
  for (std::string_view name : kRefusedBuiltins) {
    EXPECT_TRUE(is_builtin_operation(name)) << name;
    EXPECT_FALSE(is_permitted_builtin(name)) << name;
  }
}

// A built-in needs a known facility followed by a dot, so a bare "window", a plural "windows." and
// the empty name are not built-ins.
TEST(AccessPolicy, OnlyFacilityNamesAreBuiltins) {
  for (const char* name : {"switch_portal", "read_clipboard", "window", "windows.title", "apps.name", ""}) {
    EXPECT_FALSE(is_builtin_operation(name)) << name;
  }
}

// The refusal text has the same form for application commands and built-ins.
TEST(AccessPolicy, RefusalText) {
  EXPECT_EQ(refusal_text("switch_portal"), "Command switch_portal not allowed by ACL");
  EXPECT_EQ(refusal_text("window.set_title"), "Command window.set_title not allowed by ACL");
}

}  // namespace
}  // namespace tavro
