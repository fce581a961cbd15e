// The shell page as the workstation shows it: its compiled-in files served under the
// local content scheme to a real web view of the workstation's size, with a bridge
// that never answers, so the controller changes nothing on its own.
//
// The same executable runs once with a light and once with a dark GTK theme; the
// expected colour scheme follows GTK_THEME (a ":dark" suffix means dark).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell_files.h"
#include "engine_harness.h"

namespace {

using namespace tavro::engine;

constexpr const char* kEntry = "tavro://localhost/index.html";

// Paths the scheme handler refuses, and every path it was asked for.
std::set<std::string> g_refused;
std::vector<std::string> g_requests;

// WebKit calls this for each tavro: request from any view on the default context; only the path is
// used, so the host in kEntry plays no part. The refusal check comes before the lookup, so a
// refused path fails even though the shell has that file. A path serve_shell_file does not know
// fails with the same not-found error.
void serve_shell_scheme(WebKitURISchemeRequest* request, gpointer) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  g_requests.push_back(path);
  std::optional<tavro::ServedFile> file;
  if (!g_refused.contains(path)) {
    file = tavro::serve_shell_file(path);
  }
  if (!file) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  // The bytes move into a heap string, and the GBytes takes ownership of it: the free function
  // deletes the string when the last reference to the bytes goes. The stream and the response may
  // hold that reference after this function returns.
  auto* owned = new std::string(std::move(file->bytes));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, file->content_type.c_str());
  // A null reason phrase leaves the default text for status 200.
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// The harness's views use the default context, so the scheme goes there, once.
void register_shell_scheme() {
  // The static initialiser runs once per process, so the scheme is registered only once although
  // every SetUp calls this. Registering the scheme as secure and CORS-enabled lets the page load
  // its other files under the same scheme.
  static const bool registered = [] {
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "tavro", serve_shell_scheme, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "tavro");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "tavro");
    return true;
  }();
  (void)registered;
}

// Injected at document start: a bridge whose promises never settle, and probes.
constexpr std::string_view kStandIn = R"JS((() => {
  'use strict';
  window.__TAVRO_BRIDGE__ = { invoke: () => new Promise(() => {}) };
  const q = (selector) => {
    const element = document.querySelector(selector);
    if (!element) throw new Error('no element ' + selector);
    return element;
  };
  window.__probe = {
    rect: (selector) => q(selector).getBoundingClientRect(),
    style: (selector, property) => getComputedStyle(q(selector)).getPropertyValue(property),
    // Transitions would report values half-way; end them so computed styles are final.
    settle: () => {
      getComputedStyle(document.documentElement).color;
      for (const a of document.getAnimations()) {
        if (a instanceof CSSTransition) a.finish();
      }
    },
    activate: (id) => {
      for (const tab of document.querySelectorAll('.portal-tab')) tab.classList.toggle('is-active', tab.id === id);
      window.__probe.settle();
    },
    longOrder: () => {
      q('#snifferText').textContent = '📦 01712345678 (Click to Insert ⌘↵)';
      q('#snifferPill').classList.add('has-order');
      window.__probe.settle();
    },
  };
})();)JS";

// Only GTK_THEME counts. An unset variable, or a value such as "Adwaita", means light;
// "Adwaita:dark" means dark.
bool dark_theme() {
  const char* theme = std::getenv("GTK_THEME");
  return theme != nullptr && std::string_view(theme).ends_with(":dark");
}

// js() returns results as JSON text, so an expected string must be wrapped in double quotes to
// match. Nothing is escaped, so the text must not contain quotes or backslashes.
std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

class ShellPage : public testing::Test {
 protected:
  // The scheme must be registered before open_view so the first load finds the handler. Both
  // globals are reset so refusals and requests from one test do not reach the next.
  void SetUp() override {
    register_shell_scheme();
    g_refused.clear();
    g_requests.clear();
  }

  void TearDown() override { g_refused.clear(); }

  // Opens the page in a window of the given inner size and waits until the logo is drawn.
  void open(int width, int height) {
    // The window is resized before the load, but the page may see the new size later. So open
    // waits until the page reports exactly the requested inner size.
    view = open_view({{std::string(kStandIn)}});
    ASSERT_TRUE(view);
    gtk_window_resize(GTK_WINDOW(view->window), width, height);
    ASSERT_TRUE(load_uri(*view, kEntry));
    // With 1440 by 900, the expression checked on the next line reads "innerWidth === 1440 &&
    // innerHeight === 900".
    const std::string size = std::to_string(width) + " && innerHeight === " + std::to_string(height);
    ASSERT_TRUE(wait_for_js(*view, "innerWidth === " + size)) << "window is " << value("[innerWidth, innerHeight]");
    // A broken image also reports complete, so naturalWidth > 0 is needed to know the logo really
    // decoded before anything is measured.
    ASSERT_TRUE(wait_for_js(*view, "(i => i.complete && i.naturalWidth > 0)(document.querySelector('.mac-brand-mark'))"));
  }

  std::string value(std::string_view expression) { return js(*view, expression); }

  // Parses the JSON result with strtod. Non-numeric or trailing text is a non-fatal failure, and
  // the partial value is still returned; for example "null" gives 0 and a failure.
  double number(std::string_view expression) {
    const std::string json = value(expression);
    char* end = nullptr;
    const double result = std::strtod(json.c_str(), &end);
    EXPECT_TRUE(end != json.c_str() && *end == '\0') << expression << " gave " << json;
    return result;
  }

  // side is any DOMRect property: top, left, right, bottom, width or height. The selector is
  // placed inside single quotes, so it must not contain one.
  double edge(std::string_view selector, std::string_view side) {
    return number("__probe.rect('" + std::string(selector) + "')." + std::string(side));
  }

  // The computed value comes back JSON-quoted; for example a z-index of 10 arrives as "\"10\"".
  std::string style(std::string_view selector, std::string_view property) {
    return value("__probe.style('" + std::string(selector) + "', '" + std::string(property) + "')");
  }

  std::unique_ptr<TestView> view;
};

struct WindowSize {
  int width;
  int height;
  bool tabs_overlap_actions;  // narrow enough that the tab control lies over the right-hand group
};

// The 1440-wide window leaves room between the tab control and the side groups. At 900 wide they
// overlap, and the test asserts that this overlap really happens before relying on it.
constexpr WindowSize kSizes[] = {{1440, 900, false}, {900, 700, true}};

TEST_F(ShellPage, HeaderSpansTheWindowAndTabsStayCentredOverGrowingSideGroups) {
  // Each size opens a fresh view, and assigning to the unique_ptr destroys the previous one.
  for (const WindowSize size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    open(size.width, size.height);
    // A fatal ASSERT inside open() only leaves open(), so the test checks for it here and stops.
    if (HasFatalFailure()) return;
    const double width = size.width;

    EXPECT_EQ(edge(".mac-titlebar", "top"), 0);
    EXPECT_EQ(edge(".mac-titlebar", "left"), 0);
    EXPECT_EQ(edge(".mac-titlebar", "width"), width);
    EXPECT_EQ(edge(".mac-titlebar", "height"), 48);

    // The pill is measured idle first. longOrder then puts a long text in it and adds has-order,
    // and this state lasts for the rest of this size's pass. Demanding more than 80 px of growth
    // keeps the centring check from passing only because the pill barely changed.
    for (const bool long_pill : {false, true}) {
      SCOPED_TRACE(long_pill ? "pill with an order" : "idle pill");
      if (long_pill) {
        const double idle_width = edge("#snifferPill", "width");
        value("__probe.longOrder()");
        ASSERT_GT(edge("#snifferPill", "width"), idle_width + 80) << "the order text did not widen the pill";
      }
      const double left = edge(".portal-segmented-control", "left");
      const double right = edge(".portal-segmented-control", "right");
      // The tab control's midpoint must stay within half a pixel of the window's midpoint, for
      // example 720 at 1440 wide, whatever the widths of the side groups.
      EXPECT_NEAR((left + right) / 2, width / 2, 0.5);
      const double top = edge(".portal-segmented-control", "top");
      const double bottom = edge(".portal-segmented-control", "bottom");
      EXPECT_GE(top, 0);
      EXPECT_LE(bottom, 48);
      // The control's vertical middle must be within 1 px of 24, half of the 48 px bar.
      EXPECT_NEAR((top + bottom) / 2, 24, 1);

      // The side groups keep their places at the ends of the bar, unsqueezed.
      EXPECT_EQ(edge(".mac-traffic-space", "left"), 14);
      EXPECT_EQ(edge(".mac-traffic-space", "width"), 150);
      // The right-hand group's right edge mirrors the 14 px inset of the traffic space on the
      // left.
      EXPECT_NEAR(edge(".mac-header-actions", "right"), width - 14, 0.5);
      // An inline element returns one client rect per line box, so a count of 1 means the order
      // text stayed on one line.
      EXPECT_EQ(value("document.getElementById('snifferText').getClientRects().length"), "1")
          << "the pill's text wrapped";
      // If scrollWidth is no larger than clientWidth, the group's content fits without being
      // clipped or squeezed.
      EXPECT_EQ(value("(a => a.scrollWidth <= a.clientWidth)(document.querySelector('.mac-header-actions'))"),
                "true");

      const double actions_left = edge(".mac-header-actions", "left");
      if (size.tabs_overlap_actions) {
        ASSERT_LT(actions_left, right) << "the window is not narrow enough to test the overlap";
        // Where both lie, the tab control is the one drawn and hit.
        const std::string x = std::to_string((actions_left + std::min(right, width - 14)) / 2);
        EXPECT_EQ(value("document.querySelector('.portal-segmented-control').contains(document.elementFromPoint(" + x +
                        ", 24))"),
                  "true");
      }
    }
    // The stacking values are checked once per size, after both pill states.
    EXPECT_EQ(style(".portal-segmented-control", "z-index"), quoted("10"));
    EXPECT_EQ(style(".mac-titlebar", "z-index"), quoted("100"));
  }
}

TEST_F(ShellPage, LogoSitsClearOfTheWindowButtonsAndPassesClicksToItsHolder) {
  open(1440, 900);
  if (HasFatalFailure()) return;
  // The logo starts at 92, inside the traffic space that runs from 14 to 164. So the point (100,
  // 24) lies over the logo, yet hit testing must return its holder.
  EXPECT_EQ(edge(".mac-brand-mark", "left"), 92);
  EXPECT_EQ(edge(".mac-brand-mark", "height"), 22);
  EXPECT_NEAR((edge(".mac-brand-mark", "top") + edge(".mac-brand-mark", "bottom")) / 2, 24, 1);
  EXPECT_EQ(value("document.querySelector('.mac-brand-mark').currentSrc"), quoted("tavro://localhost/tavro-logo.svg"));
  EXPECT_EQ(value("document.elementFromPoint(100, 24).className"), quoted("mac-traffic-space"));
  // The vector loaded, so the bitmap fallback was never requested.
  EXPECT_EQ(std::count(g_requests.begin(), g_requests.end(), "/tavro-logo.png"), 0);
}

TEST_F(ShellPage, LogoFallsBackToTheBitmapWhenTheVectorFails) {
  // Refusing the vector forces the fallback. open() still waits for a decoded logo, which can then
  // only be the bitmap.
  g_refused = {"/tavro-logo.svg"};
  open(1440, 900);
  if (HasFatalFailure()) return;
  EXPECT_EQ(value("document.querySelector('.mac-brand-mark').currentSrc"), quoted("tavro://localhost/tavro-logo.png"));
  EXPECT_EQ(value("document.querySelector('.mac-brand-mark').naturalWidth"), "6000");
  EXPECT_EQ(edge(".mac-brand-mark", "left"), 92);
  EXPECT_EQ(edge(".mac-brand-mark", "height"), 22);
  // The width is 22 like the height, so the bitmap is scaled into the same square the vector
  // fills.
  EXPECT_EQ(edge(".mac-brand-mark", "width"), 22);
  // Exactly one request means the refused vector is not asked for again.
  EXPECT_EQ(std::count(g_requests.begin(), g_requests.end(), "/tavro-logo.svg"), 1);
}

TEST_F(ShellPage, NothingCanBeSelected) {
  open(1440, 900);
  if (HasFatalFailure()) return;
  // This engine knows only the prefixed property; the standard one counts where it exists.
  EXPECT_EQ(value(R"JS(Array.from(document.querySelectorAll('*'), (e) => {
    const s = getComputedStyle(e);
    const values = [s.getPropertyValue('-webkit-user-select')];
    if (CSS.supports('user-select', 'none')) values.push(s.getPropertyValue('user-select'));
    return values.every((v) => v === 'none') ? null : (e.id || e.getAttribute('class') || e.localName) + ': ' + values;
  }).filter((x) => x))JS"),
            "[]");
  // Any existing selection is cleared first, so the empty string can only come from selectAll
  // finding nothing to select.
  EXPECT_EQ(value("getSelection().removeAllRanges(); document.execCommand('selectAll'); getSelection().toString()"),
            quoted(""));
}

TEST_F(ShellPage, DragRegionsAreExactlyTheBarTheLogoAndTheRightHandGroup) {
  open(1440, 900);
  if (HasFatalFailure()) return;
  // Results come in document order, and each attribute is present but empty. The exact string
  // comparison fails on any extra region, missing region or change of order.
  EXPECT_EQ(value("Array.from(document.querySelectorAll('[data-drag-region]'),"
                  " (e) => [e.localName, e.classList[0], e.getAttribute('data-drag-region')])"),
            R"([["header","mac-titlebar",""],["div","mac-traffic-space",""],)"
            R"(["img","mac-brand-mark",""],["div","mac-header-actions",""]])");
}

// One style check holds a value for each scheme. The icon test reuses this struct with selector
// holding an element id and property left empty.
struct Expected {
  const char* what;
  const char* selector;
  const char* property;
  const char* light;
  const char* dark;
};

constexpr const char* kSubLight = "rgb(100, 116, 139)";
constexpr const char* kSubDark = "rgb(148, 163, 184)";
constexpr const char* kMainLight = "rgb(15, 23, 42)";
constexpr const char* kMainDark = "rgb(248, 250, 252)";

TEST_F(ShellPage, ColoursFollowTheSystemSchemeWhileThePageStaysLight) {
  open(1440, 900);
  if (HasFatalFailure()) return;
  // The test first checks that the page's colour scheme follows GTK_THEME, then compares each row
  // against that scheme's column. The page and body backgrounds are the same in both columns.
  const bool dark = dark_theme();
  SCOPED_TRACE(dark ? "dark theme" : "light theme");
  EXPECT_EQ(value("matchMedia('(prefers-color-scheme: dark)').matches"), dark ? "true" : "false");

  // Activating Admin gives #tabAdmin the active styling and leaves #tabDelivery idle. activate
  // finishes transitions, so the values read are final.
  value("__probe.activate('tabAdmin')");
  const Expected cases[] = {
      {"page background", "html", "background-color", "rgb(248, 250, 252)", "rgb(248, 250, 252)"},
      {"body background", "body", "background-color", "rgb(248, 250, 252)", "rgb(248, 250, 252)"},
      {"page text", "body", "color", kMainLight, kMainDark},
      {"header bar", ".mac-titlebar", "background-color", "rgba(255, 255, 255, 0.88)", "rgba(15, 23, 42, 0.88)"},
      {"header border", ".mac-titlebar", "border-bottom-color", "rgba(0, 0, 0, 0.08)", "rgba(255, 255, 255, 0.1)"},
      {"tab control", ".portal-segmented-control", "background-color", "rgba(0, 0, 0, 0.05)",
       "rgba(255, 255, 255, 0.1)"},
      {"active tab", "#tabAdmin", "background-color", "rgb(255, 255, 255)", "rgba(255, 255, 255, 0.18)"},
      {"active tab text", "#tabAdmin", "color", kMainLight, kMainDark},
      {"active tab shadow", "#tabAdmin", "box-shadow",
       "rgba(0, 0, 0, 0.1) 0px 1px 3px 0px, rgba(0, 0, 0, 0.06) 0px 0.5px 1px 0px", "rgba(0, 0, 0, 0.3) 0px 1px 4px 0px"},
      {"idle tab", "#tabDelivery", "background-color", "rgba(0, 0, 0, 0)", "rgba(0, 0, 0, 0)"},
      {"idle tab text", "#tabDelivery", "color", kSubLight, kSubDark},
      {"idle tab badge", "#tabDelivery .portal-tab-shortcut", "color", kSubLight, kSubDark},
      {"action button", "#btnReload", "color", kSubLight, kSubDark},
  };
  for (const Expected& c : cases) {
    EXPECT_EQ(style(c.selector, c.property), quoted(dark ? c.dark : c.light)) << c.what;
  }
}

TEST_F(ShellPage, ActiveTabIconTakesItsPortalColour) {
  open(1440, 900);
  if (HasFatalFailure()) return;
  const bool dark = dark_theme();
  SCOPED_TRACE(dark ? "dark theme" : "light theme");
  const Expected tabs[] = {
      {"admin", "tabAdmin", "", "rgb(1, 33, 95)", "rgb(56, 189, 248)"},
      {"delivery", "tabDelivery", "", "rgb(13, 145, 252)", "rgb(96, 165, 250)"},
      {"pay", "tabPay", "", "rgb(16, 185, 129)", "rgb(52, 211, 153)"},
  };
  // For each activated tab, only that tab's icon takes its portal colour; every other icon takes
  // the scheme's secondary colour.
  for (const Expected& active : tabs) {
    SCOPED_TRACE(active.what);
    value("__probe.activate('" + std::string(active.selector) + "')");
    for (const Expected& tab : tabs) {
      const std::string icon = "#" + std::string(tab.selector) + " .portal-tab-icon";
      // Comparing addresses finds the row that was activated.
      const char* expected = &tab == &active ? (dark ? tab.dark : tab.light) : (dark ? kSubDark : kSubLight);
      EXPECT_EQ(style(icon, "color"), quoted(expected)) << tab.what;
    }
  }
}

TEST_F(ShellPage, SnifferPillIsGreenWhenIdleAndBlueWithAnOrderInBothSchemes) {
  open(1440, 900);
  if (HasFatalFailure()) return;
  struct State {
    const char* background;
    const char* border;
    const char* text;
    const char* dot;
  };
  // The pill colours do not depend on the scheme, so each state has a single set of values.
  const State idle{"rgba(16, 185, 129, 0.1)", "rgba(16, 185, 129, 0.25)", "rgb(5, 150, 105)", "rgb(16, 185, 129)"};
  const State order{"rgba(13, 145, 252, 0.12)", "rgb(13, 145, 252)", "rgb(2, 132, 199)", "rgb(13, 145, 252)"};
  // Nothing in the probes removes has-order, so the idle state must be checked before longOrder is
  // called.
  for (const State* state : {&idle, &order}) {
    SCOPED_TRACE(state == &idle ? "idle" : "order pending");
    if (state == &order) value("__probe.longOrder()");
    EXPECT_EQ(style("#snifferPill", "background-color"), quoted(state->background));
    EXPECT_EQ(style("#snifferPill", "border-top-color"), quoted(state->border));
    EXPECT_EQ(style("#snifferPill", "color"), quoted(state->text));
    EXPECT_EQ(style("#snifferPill .pulsing-dot", "background-color"), quoted(state->dot));
  }
  // The pulse animation is the same in both states, so it is checked once, after the order state.
  EXPECT_EQ(style("#snifferPill .pulsing-dot", "animation-name"), quoted("pulse"));
}

}  // namespace
