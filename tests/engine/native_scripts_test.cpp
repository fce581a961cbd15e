// The scripts the native side evaluates in web views, run in a real page with
// hostile values: every value must reach the page's hooks unchanged, once, and
// no value may end its string literal and run code of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/scripts.h"
#include "engine_harness.h"

namespace {

using namespace tavro;
using namespace tavro::engine;
using nlohmann::json;

// Records every hook call and every message. A value that broke out of its
// literal would set the canary, directly or through alert().
constexpr std::string_view kPage = R"html(<!doctype html>
<meta charset="utf-8"><title>hooks</title>
<script>
  window.seen = { calls: [], messages: [] };
  window.alert = function () { window.canary = 'alert'; };
  window.setActiveTabUi = function () { seen.calls.push({ fn: 'tab', args: Array.from(arguments) }); };
  window.receiveEcosystemSync = function () {
    seen.calls.push({ fn: 'sync', args: Array.from(arguments), userKeys: Object.keys(arguments[1]) });
  };
  window.navigateToProductEdit = function () { seen.calls.push({ fn: 'edit', args: Array.from(arguments) }); };
  window.handleHash = function () { seen.calls.push({ fn: 'handleHash', args: [location.hash] }); };
  window.addEventListener('message', function (event) {
    seen.messages.push({ type: event.data.type, text: event.data.text });
  });
</script>
<p>hooks</p>)html";

constexpr std::string_view kLoginPage = "<!doctype html><title>login</title><p>log in</p>";

struct Hostile {
  const char* name;
  std::string value;     // the bytes the native side is given
  std::string expected;  // what the page must receive
};

Hostile same(const char* name, std::string value) { return {name, value, value}; }

const std::vector<Hostile>& hostile_values() {
  static const std::vector<Hostile> values = {
      same("empty", ""),
      same("single quotes", "it's 'quoted'"),
      same("double quotes", "say \"hi\""),
      same("backslashes", "C:\\new\\table\\\\ and \\"),
      same("line breaks and CR", "a\nb\r\nc\rd"),
      same("line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c"),
      same("NUL", std::string("a\0b", 3)),
      same("other control characters", "\x01\x08\t\x0B\x0C\x1F\x7F"),
      same("end of a script element", "</script><script>window.canary = 'tag';</script>"),
      same("single-quoted break-out", "'); alert(1); ('"),
      same("double-quoted break-out", "\"); window.canary = 'double'; (\""),
      same("template break-out", "`${window.canary = 'template'}`"),
      same("escape text", "\\u0000 \\x41 \\'"),
      same("Bangla", "\xE0\xA6\xAB\xE0\xA7\x8B\xE0\xA6\xA8: \xE0\xA7\xA6\xE0\xA7\xA7\xE0\xA7\xAD \xE0\xA6\xA2\xE0\xA6\xBE\xE0\xA6\x95\xE0\xA6\xBE"),
      same("emoji", "\xF0\x9F\x93\xA6 \xF0\x9F\x9A\x9A ok"),
      // Each ill-formed piece becomes one U+FFFD.
      {"invalid UTF-8", "a\xFF" "b\xC3(" "c\xE2\x82" "d\xED\xA0\x80" "e",
       "a\xEF\xBF\xBD" "b\xEF\xBF\xBD(" "c\xEF\xBF\xBD" "d\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "e"},
  };
  return values;
}

class NativeScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = start_page_server({{"/page.html", Page{std::string(kPage)}}, {"/login.html", Page{std::string(kLoginPage)}}});
    ASSERT_TRUE(server);
    view = open_view();
    ASSERT_TRUE(view);
    ASSERT_TRUE(load_uri(*view, url_of(*server, "/page.html")));
  }

  void TearDown() override {
    if (view && !view->web_process_gone) {
      EXPECT_EQ(js(*view, "typeof window.canary"), "\"undefined\"");
    }
  }

  // Runs one native script and answers what the page recorded because of it.
  // A marker message posted afterwards arrives after every message the
  // script posted, so waiting for it makes the message list complete.
  json run(std::string_view script) {
    js(*view, "window.seen = { calls: [], messages: [] };");
    const JsResult result = evaluate(*view, script);
    EXPECT_TRUE(result.ok) << result.error << "\n" << script;
    js(*view, "window.postMessage({ type: 'END', text: '' }, '*');");
    EXPECT_TRUE(wait_for_js(*view, "seen.messages.some(function (m) { return m.type === 'END'; })"));
    json seen = json::parse(js(*view, "window.seen"), nullptr, false);
    EXPECT_TRUE(seen.is_object());
    if (!seen.is_object()) return json::object();
    json messages = json::array();
    for (const json& m : seen["messages"]) {
      if (m["type"] != "END") messages.push_back(m);
    }
    seen["messages"] = messages;
    return seen;
  }

  std::unique_ptr<PageServer> server;
  std::unique_ptr<TestView> view;
};

TEST_F(NativeScriptsTest, EveryScriptDeliversHostileValuesUnchangedOnce) {
  for (const Hostile& h : hostile_values()) {
    SCOPED_TRACE(h.name);

    json seen = run(tab_sync_script(h.value));
    EXPECT_EQ(seen["calls"], json::array({{{"fn", "tab"}, {"args", {h.expected}}}}));
    EXPECT_EQ(seen["messages"], json::array());

    seen = run(paste_order_script(h.value));
    EXPECT_EQ(seen["calls"], json::array());
    EXPECT_EQ(seen["messages"], json::array({{{"type", "TAVRO_AUTO_PASTE_ORDER"}, {"text", h.expected}},
                                             {{"type", "MYRTALUNE_AUTO_PASTE_ORDER"}, {"text", h.expected}}}));

    const json user = {{"name", h.value}, {"b", 1}, {"a", {h.value, nullptr, true}}};
    const json expected_user = {{"name", h.expected}, {"b", 1}, {"a", {h.expected, nullptr, true}}};
    seen = run(auth_broadcast_script(h.value + "-token", user, h.value + "-csrf"));
    ASSERT_EQ(seen["calls"].size(), 1u);
    EXPECT_EQ(seen["calls"][0]["fn"], "sync");
    EXPECT_EQ(seen["calls"][0]["args"], json::array({h.expected + "-token", expected_user, h.expected + "-csrf"}));
    EXPECT_EQ(seen["calls"][0]["userKeys"], json::array({"a", "b", "name"}));

    seen = run(product_edit_script(h.value));
    EXPECT_EQ(seen["calls"], json::array({{{"fn", "edit"}, {"args", {h.expected}}}}));
  }
}

// Without navigateToProductEdit the script sets the hash to the text between
// the first and the second number sign, or to the whole text when it has none.
TEST_F(NativeScriptsTest, ProductEditWithoutThePageFunctionSetsTheHash) {
  js(*view, "delete window.navigateToProductEdit;");
  struct Case {
    std::string url;
    std::string hash;
  };
  const std::vector<Case> cases = {
      {"https://portal.example/shop-admin.html#product-edit/5", "product-edit/5"},
      {"/shop-admin.html#product-edit/6#details#more", "product-edit/6"},
      {"product-edit/7", "product-edit/7"},
      {"#'); alert(1); ('", "'); alert(1); ('"},
      {"x#\"</script>\\ \xE0\xA6\xAB\xE0\xA7\x8B\xE0\xA6\xA8 \xF0\x9F\x93\xA6", "\"</script>\\ \xE0\xA6\xAB\xE0\xA7\x8B\xE0\xA6\xA8 \xF0\x9F\x93\xA6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    json seen = run(product_edit_script(c.url));
    // The page sees the hash percent-encoded where URLs require it.
    ASSERT_EQ(seen["calls"].size(), 1u);
    EXPECT_EQ(seen["calls"][0]["fn"], "handleHash");
    EXPECT_EQ(json::parse(js(*view, "decodeURIComponent(location.hash.slice(1))")), c.hash);
  }
}

// The sign-out script clears the session entries and replaces the page with
// the log-in page, so the page it leaves is not in the history.
TEST_F(NativeScriptsTest, SignOutClearsTheSessionAndReplacesThePage) {
  js(*view,
     "localStorage.setItem('mx_session_token', 's'); localStorage.setItem('mx_auth_token', 'a');"
     "localStorage.setItem('saas_active_shop', 'shop'); localStorage.setItem('other', 'kept');");
  const int finished = view->loads_finished;
  EXPECT_TRUE(evaluate(*view, sign_out_script(server->origin)).ok);
  ASSERT_TRUE(wait_for_loads(*view, finished + 1));
  EXPECT_EQ(js(*view, "location.href"), json(url_of(*server, "/login.html")).dump());
  EXPECT_EQ(js(*view, "history.length"), "1");
  EXPECT_EQ(json::parse(js(*view, "['mx_session_token', 'mx_auth_token', 'saas_active_shop', 'other']"
                                  ".map(function (k) { return localStorage.getItem(k); })")),
            json::array({nullptr, nullptr, nullptr, "kept"}));
}

}  // namespace
