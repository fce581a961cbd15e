// The portal integration script in a real web view: injected at document start into the
// top frame, as the portal views do, into pages served from loopback origins.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "workspace/integration_script.h"

namespace {

using namespace tavro::engine;

// The host of an action URL gives the name and the first "url" query value gives the value; the
// value stays empty when the URL has no query or no "url" parameter.
struct Action {
  std::string name;
  std::string value;
};

// Reads an action URL the way the navigation hook does: the host names the action and
// the first "url" query value, form-URL-decoded, is its value.
std::optional<Action> parse_action(const std::string& uri) {
  // g_autoptr frees the error and the parsed URI on every return. G_URI_FLAGS_ENCODED_QUERY keeps
  // the query's percent escapes, so that g_uri_parse_params decodes them exactly once. Because
  // G_URI_PARAMS_WWW_FORM also reads "+" as a space, a literal "+" only comes back when the script
  // sent it as "%2B".
  g_autoptr(GError) error = nullptr;
  g_autoptr(GUri) parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED_QUERY, &error);
  // A URI that does not parse gives nullopt. action_of turns that into an "unparsable: <uri>"
  // name, so the failing comparison shows the raw URI.
  if (parsed == nullptr) {
    return std::nullopt;
  }
  // A URI without a host gives an empty name, because a std::string is never built from a null
  // pointer.
  Action action{g_uri_get_host(parsed) != nullptr ? g_uri_get_host(parsed) : "", ""};
  if (const char* query = g_uri_get_query(parsed)) {
    // The same error slot is reused; it is still null here, because the first parse succeeded.
    g_autoptr(GHashTable) params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_WWW_FORM, &error);
    if (params == nullptr) {
      return std::nullopt;
    }
    if (const auto* value = static_cast<const char*>(g_hash_table_lookup(params, "url"))) {
      action.value = value;
    }
  }
  return action;
}

// A JavaScript string literal for test inputs.
std::string quote(std::string_view text) {
  // Only double quotes and backslashes are escaped, so inputs must not contain line breaks, which
  // would end the literal. For example, say "hi" becomes "say \"hi\"" with the outer quotes added.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out + "\"";
}

// The inline script runs while the page is parsed, so the title shows whether the three flags and
// sendTavroAction existed before any page code ran. The header and button are there for the style
// checks in DesktopClassesAndStyleSurviveThePageAndEachNewDocument.
constexpr std::string_view kPlainPage = R"(<!doctype html>
<html><head><title>plain</title>
<script>
  document.title = [window.__IS_MAC_APP__, window.__TAVRO_APP__, window.isTavroShell,
                    typeof window.sendTavroAction].join(' ');
</script></head>
<body><div class="sa-header">header</div><button id="saDownloadAppBtn">get the app</button></body></html>)";

// Rewrites the root's classes while parsing and again once the content has loaded,
// noting in its title whether the desktop classes were back by then.
constexpr std::string_view kRewritingPage = R"(<!doctype html>
<html class="initial"><head>
<script>
  document.documentElement.className = 'theme-light';
  document.addEventListener('DOMContentLoaded', () => {
    document.title = document.documentElement.classList.contains('is-desktop-app');
    document.documentElement.className = 'theme-dark';
  });
</script></head>
<body><div class="sa-header">header</div><button id="saDownloadAppBtn">get the app</button></body></html>)";

// Each child reports three things to its parent: the type of __TAVRO_APP__, whether window.open is
// still native, and its root class. frames.html keeps only the last report it receives, so both
// children must report the same values for the expectation to hold.
constexpr std::string_view kChildPage = R"(<!doctype html>
<html><head><script>
  parent.postMessage([typeof window.__TAVRO_APP__, String(window.open).includes('[native code]'),
                      document.documentElement.className], '*');
</script></head><body>child</body></html>)";

// There are two servers on different ports, so the portal pages get a cross-origin frame as well
// as a same-origin one. The integration script is the view's only user script.
class IntegrationScript : public testing::Test {
 protected:
  void SetUp() override {
    // The foreign server starts first, because frames.html embeds its URL.
    foreign = start_page_server({{"/child.html", {std::string(kChildPage)}}});
    ASSERT_TRUE(foreign);
    portal = start_page_server({
        {"/plain.html", {std::string(kPlainPage)}},
        {"/shop-admin.html", {std::string(kPlainPage)}},
        {"/rewrites.html", {std::string(kRewritingPage)}},
        {"/child.html", {std::string(kChildPage)}},
        {"/frames.html",
         {"<!doctype html><html><head><script>addEventListener('message', (e) => {"
          " document.body.dataset.report = JSON.stringify(e.data); });</script></head><body>"
          "<iframe src=\"/child.html\"></iframe><iframe src=\"" +
          url_of(*foreign, "/child.html") + "\"></iframe></body></html>"}},
    });
    ASSERT_TRUE(portal);
    // Every document later loaded in this view gets kIntegrationScript as a top-frame
    // document-start script.
    view = open_view({{std::string(kIntegrationScript)}});
    ASSERT_TRUE(view);
  }

  bool load(std::string_view path) { return load_uri(*view, url_of(*portal, path)); }

  // Runs a script that sends one action and returns the action that reached the engine.
  Action action_of(const std::string& script) {
    // Navigation decisions are only appended, so the first decision caused by the script is the
    // one at index `before`.
    const std::size_t before = view->navigations.size();
    js(*view, script);
    if (!wait_for_navigations(*view, before + 1)) {
      ADD_FAILURE() << "no navigation after: " << script;
      return {};
    }
    const Navigation& nav = view->navigations[before];
    // The hook must stop action URLs. A navigation that went through would replace the page that
    // the rest of the test inspects.
    EXPECT_TRUE(nav.ignored) << nav.uri;
    EXPECT_TRUE(nav.uri.starts_with("tavro-action://")) << nav.uri;
    // Decoding failures still produce an Action, so the name comparison fails with the URI visible
    // instead of crashing the test.
    return parse_action(nav.uri).value_or(Action{"unparsable: " + nav.uri, ""});
  }

  // Runs a script and proves it started no navigation: a later marker action, sent once
  // any navigation the script scheduled would have started, must be the next decision.
  void expect_no_navigation(const std::string& script) {
    // Any navigation the script triggered would be recorded at index `before`, ahead of the
    // marker.
    const std::size_t before = view->navigations.size();
    js(*view, script);
    // Waiting one zero-delay timer lets tasks queued by the script run before the marker is sent.
    // A navigation they started would then precede it.
    js_async(*view, "await new Promise((resolve) => setTimeout(resolve, 0)); sendTavroAction('marker', '');");
    ASSERT_TRUE(wait_for_navigations(*view, before + 1));
    // The marker has an empty value, so its action URL ends in "?url=".
    EXPECT_EQ(view->navigations[before].uri, "tavro-action://marker?url=") << "after: " << script;
  }

  std::unique_ptr<PageServer> foreign;
  std::unique_ptr<PageServer> portal;
  std::unique_ptr<TestView> view;
};

TEST_F(IntegrationScript, FlagsAreSetBeforeThePageRuns) {
  ASSERT_TRUE(load("/plain.html"));
  // Three flags true and sendTavroAction a function, as seen by the page's first script.
  EXPECT_EQ(js(*view, "document.title"), "\"true true true function\"");
}

TEST_F(IntegrationScript, RunsInTheTopFrameOnlyAndAddsOnlyItsGlobals) {
  // Each child frame posts once while it loads; wait_for_js waits until at least one report is
  // stored.
  ASSERT_TRUE(load("/frames.html"));
  ASSERT_TRUE(wait_for_js(*view, "document.body.dataset.report"));
  // Both children, same-origin and foreign, see no __TAVRO_APP__, a native open and no class on
  // the root. This shows the script never ran in a subframe.
  EXPECT_EQ(js(*view, "JSON.parse(document.body.dataset.report)"),
            R"(["undefined",true,""])");
  // frames[0] is the same-origin child, so its globals can be read directly from the top page.
  EXPECT_EQ(js(*view, "[typeof frames[0].__TAVRO_APP__, String(frames[0].print).includes('[native code]')]"),
            "[\"undefined\",true]");

  // A same-origin frame shows what the window holds without the script.
  EXPECT_EQ(js(*view, R"((() => {
    const bare = new Set(Object.getOwnPropertyNames(frames[0]));
    return Object.getOwnPropertyNames(window).filter((n) => !bare.has(n) && !/^\d+$/.test(n)).sort();
  })())"),
            R"(["__IS_MAC_APP__","__TAVRO_APP__","isTavroShell","navigateToProductEdit",)"
            R"("sendMyrtaluneAction","sendTavroAction"])");
  // The top frame's print and open are replaced, while the frame above still has the native ones.
  EXPECT_EQ(js(*view, "[print, open].map((f) => String(f).includes('[native code]'))"), "[false,false]");
  EXPECT_EQ(js(*view, "sendMyrtaluneAction === sendTavroAction"), "true");
}

// Each case shows one rule. Surrounding spaces are trimmed, "//host" gets https:, and
// "#product-edit/" URLs, relative or absolute, go out as product-edit with their text as given.
TEST_F(IntegrationScript, OpenSendsWebUrlsAndProductEditorLinksAsActions) {
  ASSERT_TRUE(load("/plain.html"));
  struct Case {
    std::string input;
    std::string action;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"  https://x.example/a  ", "open-url", "https://x.example/a"},
      {"http://x.example/plain", "open-url", "http://x.example/plain"},
      {"//host/x", "open-url", "https://host/x"},
      {" /shop-admin.html#product-edit/5", "product-edit", "/shop-admin.html#product-edit/5"},
      {"https://x.example/shop-admin.html#product-edit/7", "product-edit",
       "https://x.example/shop-admin.html#product-edit/7"},
  };
  // Every case runs in the same loaded page, which the check after the loop relies on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The stub window: only close and focus, and closing it leaves the page alone.
    const Action sent = action_of("(() => { const w = open(" + quote(c.input) +
                                  ", '_blank'); w.close(); w.focus();"
                                  " document.title = JSON.stringify(Object.keys(w)); })()");
    EXPECT_EQ(sent.name, c.action);
    EXPECT_EQ(sent.value, c.value);
    EXPECT_EQ(js(*view, "document.title"), R"("[\"close\",\"focus\"]")");
  }
  // No case navigated the page away.
  EXPECT_EQ(js(*view, "location.pathname"), "\"/plain.html\"");
  // No open() call ever reached the engine as a request for a new window.
  for (const Navigation& nav : view->navigations) {
    EXPECT_FALSE(nav.new_window) << nav.uri;
  }
}

TEST_F(IntegrationScript, OpenWithoutAWebUrlReturnsAPlaceholderThatForwardsItsLocation) {
  ASSERT_TRUE(load("/plain.html"));
  // Inputs covered here: a relative path, about:blank, empty and blank strings, undefined, a
  // number and a mailto URL. None of them is a web URL, so each returns the placeholder without
  // sending anything.
  for (const std::string input : {"'/pay/'", "'about:blank'", "''", "'   '", "undefined", "42", "'mailto:a@b.c'"}) {
    SCOPED_TRACE(input);
    expect_no_navigation("(() => { const t = open(" + input + "); t.close(); t.focus();"
                         " document.title = JSON.stringify([Object.keys(t), t.location, t.opener]); })()");
    // The placeholder's own keys in order: _loc, location, opener, close, focus. Its location
    // starts as "" and its opener is null.
    EXPECT_EQ(js(*view, "document.title"), R"("[[\"_loc\",\"location\",\"opener\",\"close\",\"focus\"],\"\",null]")");
  }

  // A web URL assigned to the placeholder's location later sends open-url with the trimmed URL.
  // The stored location and _loc keep the untrimmed text.
  const Action sent = action_of("window.tab = open('/pay/'); tab.location = ' https://x.example/later?a=1 ';");
  EXPECT_EQ(sent.name, "open-url");
  EXPECT_EQ(sent.value, "https://x.example/later?a=1");
  EXPECT_EQ(js(*view, "[tab.location, tab._loc]"),
            R"([" https://x.example/later?a=1 "," https://x.example/later?a=1 "])");

  // Assigning a product-edit link sends product-edit, as open() does.
  const Action product = action_of("tab.location = '/shop-admin.html#product-edit/2'");
  EXPECT_EQ(product.name, "product-edit");
  EXPECT_EQ(product.value, "/shop-admin.html#product-edit/2");

  // Values that are not web URLs are only stored.
  expect_no_navigation("tab.location = '/relative'; tab.location = 7;");
  // The last value assigned is stored as it is, here the number 7.
  EXPECT_EQ(js(*view, "tab.location"), "7");
}

// These values contain "&", "=", "+", spaces, "#", percent escapes and non-ASCII bytes. The script
// has to encode them so that one form-decode in parse_action gives back the exact bytes.
TEST_F(IntegrationScript, ActionUrlsCarryReservedCharactersIntact) {
  ASSERT_TRUE(load("/plain.html"));
  for (const std::string value : {
           "https://x.example/search?q=a&b=c=d",
           "https://x.example/p?sum=1+2&text=a b#frag",
           "https://x.example/%41/\xC3\xA9?x=%26",
       }) {
    SCOPED_TRACE(value);
    const Action sent = action_of("sendTavroAction('open-url', " + quote(value) + ")");
    EXPECT_EQ(sent.name, "open-url");
    EXPECT_EQ(sent.value, value);
  }

  // Called with only a name, the action carries an empty url value. The alias sends the same URL
  // scheme and name.
  const std::size_t before = view->navigations.size();
  action_of("sendMyrtaluneAction('switch-portal')");
  EXPECT_EQ(view->navigations[before].uri, "tavro-action://switch-portal?url=");
}

TEST_F(IntegrationScript, NavigateToProductEditSetsTheHashAndAnnouncesIt) {
  ASSERT_TRUE(load("/shop-admin.html"));
  struct Case {
    std::string target;
    std::string hash;
  };
  const std::vector<Case> cases = {
      {url_of(*portal, "/shop-admin.html#product-edit/9"), "#product-edit/9"},
      {"a#b#c", "#b"},
      {"product-edit/3", "#product-edit/3"},
  };
  // Without handleHash the page learns of the change from a hash-change event sent at once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // The listener is removed right after the call returns. A count of 1 therefore proves the
    // hashchange event was sent synchronously, not by the browser's own later event.
    EXPECT_EQ(js(*view, "(() => { let events = 0; const count = () => { events++; };"
                        " addEventListener('hashchange', count); navigateToProductEdit(" +
                            quote(c.target) +
                            "); removeEventListener('hashchange', count);"
                            " return [location.hash, events]; })()"),
              "[" + quote(c.hash) + ",1]");
  }
  // When the page defines handleHash, it is called once and no hashchange event is sent.
  EXPECT_EQ(js(*view, "(() => { let events = 0; let calls = 0; const count = () => { events++; };"
                      " window.handleHash = () => { calls++; }; addEventListener('hashchange', count);"
                      " navigateToProductEdit('#product-edit/11'); removeEventListener('hashchange', count);"
                      " return [location.hash, calls, events]; })()"),
            "[\"#product-edit/11\",1,0]");
  // Changing only the hash kept the page in place.
  EXPECT_EQ(js(*view, "location.pathname"), "\"/shop-admin.html\"");
}

TEST_F(IntegrationScript, NavigateToProductEditWarnsInsteadOfThrowing) {
  ASSERT_TRUE(load("/shop-admin.html"));
  // A throwing handleHash is caught. console.warn receives the prefix "navigateToProductEdit
  // error:" as its first argument, and nothing propagates to the caller.
  EXPECT_EQ(js(*view, "(() => { const warnings = []; const warn = console.warn;"
                      " console.warn = (...args) => warnings.push(String(args[0]));"
                      " window.handleHash = () => { throw new Error('page bug'); };"
                      " try { navigateToProductEdit('#product-edit/1'); } finally { console.warn = warn; }"
                      " return warnings; })()"),
            R"(["navigateToProductEdit error:"])");
}

TEST_F(IntegrationScript, DesktopClassesAndStyleSurviveThePageAndEachNewDocument) {
  // Checks five things: both desktop classes on the root, exactly one style element with that id,
  // a hidden download button, a 6px header padding, and the __TAVRO_APP__ flag.
  const std::string check = R"((() => {
    const style = document.querySelectorAll('#tavro-mac-app-style');
    return [document.documentElement.classList.contains('is-mac-app'),
            document.documentElement.classList.contains('is-desktop-app'),
            style.length,
            getComputedStyle(document.getElementById('saDownloadAppBtn')).display,
            getComputedStyle(document.querySelector('.sa-header')).paddingTop,
            window.__TAVRO_APP__ === true];
  })())";
  const std::string expected = R"([true,true,1,"none","6px",true])";

  ASSERT_TRUE(load("/rewrites.html"));
  EXPECT_EQ(js(*view, check), expected);
  // A title of "true" means the desktop classes were back by DOMContentLoaded, after the
  // parse-time rewrite. theme-dark still being set shows the classes are added alongside the
  // page's own, not put in their place.
  EXPECT_EQ(js(*view, "[document.title, document.documentElement.classList.contains('theme-dark')]"),
            R"(["true",true])");

  // A second document in the same view gets the whole script again.
  ASSERT_TRUE(load("/plain.html"));
  EXPECT_EQ(js(*view, check), expected);
  EXPECT_EQ(js(*view, "document.title"), "\"true true true function\"");
}

TEST_F(IntegrationScript, PrintGoesThroughTheBridgeAndIsHarmlessWithoutOne) {
  ASSERT_TRUE(load("/plain.html"));
  // Without any bridge, print() returns undefined and does not throw.
  EXPECT_EQ(js(*view, "(() => { const result = print(); return result === undefined; })()"), "true");

  EXPECT_EQ(js(*view, R"((() => {
    const calls = [];
    const warnings = [];
    const record = (name) => (command, args) => { calls.push([name, command, args]); return name; };
    const refuse = () => { throw new Error('refused'); };
    const run = (internal, shell) => {
      window.__TAVRO_BRIDGE__ = internal;
      window.TavroShell = shell;
      calls.length = 0;
      warnings.length = 0;
      const warn = console.warn;
      console.warn = (...args) => warnings.push(String(args[0]));
      try {
        const result = print();
        return [result === undefined ? 'nothing' : result, calls.slice(), warnings.slice()];
      } finally {
        console.warn = warn;
      }
    };
    return [
      run({invoke: record('internal')}, {core: {invoke: record('core')}}),
      run({invoke: refuse}, {core: {invoke: record('core')}, invoke: record('top')}),
      run({}, {invoke: record('top')}),
      run(undefined, {core: {}, invoke: record('top')}),
      run(undefined, {core: {invoke: refuse}}),
      run(undefined, {}),
    ];
  })())"),
            R"([["internal",[["internal","webview.print",{}]],[]],)"
            R"(["core",[["core","print_portal",{"portal":""}]],[]],)"
            R"(["top",[["top","print_portal",{"portal":""}]],[]],)"
            R"(["top",[["top","print_portal",{"portal":""}]],[]],)"
            R"(["nothing",[],["print invoke error:"]],)"
            R"(["nothing",[],[]]])");
}

}  // namespace
