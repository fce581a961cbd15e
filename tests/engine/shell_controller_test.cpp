// The shell controller in a real web view: the shell page's own files, served from a
// loopback origin so that web storage works, with a recording bridge and a fake clock
// put in place before the page's script runs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_harness.h"

namespace {

using namespace tavro::engine;

// Injected at document start. The query string of the page chooses the environment:
// bridge=none|throws, storage=broken, platform=mac.
constexpr std::string_view kStandIn = R"JS((() => {
  'use strict';
  const params = new URLSearchParams(location.search);
  const realSetTimeout = window.setTimeout.bind(window);
  const t = {
    calls: [],        // [command, args] in the order invoked
    answers: {},      // command -> value its promise resolves with (null when absent)
    failures: {},     // command -> reason its promise rejects with
    confirmAnswer: false,
    questions: [],
    errors: [],
    now: 0,
  };
  window.__test = t;

  addEventListener('error', (e) => t.errors.push('error: ' + e.message));
  addEventListener('unhandledrejection', (e) => t.errors.push('unhandled rejection: ' + String(e.reason)));
  // The window manager focuses and sizes the test window whenever it likes; only the
  // tests' own events may reach the page.
  for (const type of ['focus', 'resize']) {
    addEventListener(type, (e) => { if (e.isTrusted) e.stopImmediatePropagation(); });
  }

  // Fake clock: timers run only when a test advances it.
  const timers = [];
  let nextTimer = 1;
  const schedule = (fn, delay, args, repeat) => {
    const ms = Math.max(0, Number(delay) || 0);
    timers.push({id: nextTimer, at: t.now + ms, every: repeat ? Math.max(1, ms) : 0, fn, args});
    return nextTimer++;
  };
  const cancel = (id) => {
    const i = timers.findIndex((x) => x.id === id);
    if (i >= 0) timers.splice(i, 1);
  };
  window.setTimeout = (fn, delay, ...args) => schedule(fn, delay, args, false);
  window.setInterval = (fn, delay, ...args) => schedule(fn, delay, args, true);
  window.clearTimeout = cancel;
  window.clearInterval = cancel;
  t.advance = (ms) => {
    const end = t.now + ms;
    for (;;) {
      let next = null;
      for (const x of timers) {
        if (x.at <= end && (!next || x.at < next.at || (x.at === next.at && x.id < next.id))) next = x;
      }
      if (!next) break;
      t.now = next.at;
      if (next.every) next.at += next.every; else cancel(next.id);
      next.fn(...next.args);
    }
    t.now = end;
  };
  // A real task runs only after every pending promise reaction, and rejections left
  // unhandled are reported by then.
  t.settle = async () => {
    for (let i = 0; i < 2; i++) await new Promise((resolve) => realSetTimeout(resolve, 0));
  };
  t.take = () => t.calls.splice(0);

  if (params.get('bridge') === 'throws') {
    Object.defineProperty(window, '__TAVRO_BRIDGE__', { get() { throw new Error('bridge lookup failed'); } });
  } else if (params.get('bridge') !== 'none') {
    window.__TAVRO_BRIDGE__ = {
      invoke(command, args) {
        t.calls.push([command, args === undefined ? {} : args]);
        if (command in t.failures) return Promise.reject(t.failures[command]);
        return Promise.resolve(command in t.answers ? t.answers[command] : null);
      },
    };
  }
  if (params.get('storage') === 'broken') {
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get() { throw new DOMException('storage is off', 'SecurityError'); },
    });
  }
  if (params.get('platform') === 'mac') {
    Object.defineProperty(navigator, 'platform', { get: () => 'MacIntel' });
  }
  window.confirm = (question) => {
    t.questions.push(question);
    return t.confirmAnswer;
  };

  t.key = (init) => {
    const event = new KeyboardEvent('keydown', Object.assign({bubbles: true, cancelable: true}, init));
    document.body.dispatchEvent(event);
    return event.defaultPrevented;
  };
  t.mouse = (selector, type, button) => {
    document.querySelector(selector).dispatchEvent(
        new MouseEvent(type, {bubbles: true, cancelable: true, button, detail: type === 'dblclick' ? 2 : 1}));
  };
  t.click = (id) => document.getElementById(id).click();
  t.tabs = () => Array.from(document.querySelectorAll('.is-active'), (e) => e.id);
  t.stored = () => localStorage.getItem('tavro_ecosystem_active_tab');
  t.pill = () => [document.getElementById('snifferPill').className, document.getElementById('snifferText').textContent];
  t.fullscreen = () => [document.getElementById('svgFsExpand').style.display,
                        document.getElementById('svgFsCompress').style.display,
                        document.getElementById('btnFullscreen').title];
})();)JS";

// __test.pill() returns the pill's class and text; this is its form when no order is pending.
constexpr std::string_view kIdlePill = R"(["sniffer-pill","Sniffer Active"])";
// __test.fullscreen() returns the display of the expand icon, the display of the compress icon,
// and the button title, in that order.
constexpr std::string_view kFullscreenForm = R"x(["none","block","Exit Full Screen (Fn+F / ⌃⌘F)"])x";
constexpr std::string_view kWindowedForm = R"x(["block","none","Toggle Full Screen (Fn+F / ⌃⌘F)"])x";
// Every full-screen trigger invokes toggle_fullscreen and then is_fullscreen. The answer to
// is_fullscreen picks the button's form.
constexpr std::string_view kToggleSequence = R"([["toggle_fullscreen",{}],["is_fullscreen",{}]])";

// TAVRO_SOURCE_DIR must be defined at compile time. The file is read in binary so the page is
// served byte for byte. Reading through rdbuf() leaves the ifstream's state untouched, so `!in`
// here means only that the file could not be opened. The empty text is then served and a failure
// is recorded.
std::string read_ui_file(const std::string& name) {
  const std::string path = std::string(TAVRO_SOURCE_DIR) + "/ui/" + name;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
  }
  return text.str();
}

// Gives the pill form with a pending order. For example, pill_with("01712345678") gives the
// "has-order" class and that number before the "Click to Insert" hint.
std::string pill_with(std::string_view number) {
  return R"(["sniffer-pill has-order","📦 )" + std::string(number) + R"x( (Click to Insert ⌘↵)"])x";
}

class ShellController : public testing::Test {
 protected:
  void SetUp() override {
    server = start_page_server({
        {"/index.html", {read_ui_file("index.html")}},
        {"/style.css", {read_ui_file("style.css"), "text/css; charset=utf-8"}},
        {"/main.js", {read_ui_file("main.js"), "text/javascript; charset=utf-8"}},
    });
    ASSERT_TRUE(server);
    view = open_view({{std::string(kStandIn)}});
    ASSERT_TRUE(view);
  }

  void TearDown() override {
    if (view && view->loads_finished > 0) {
      EXPECT_EQ(value("__test.errors"), "[]");
    }
  }

  // Loads the shell page and returns the commands its start-up invoked.
  std::string open(std::string_view query = "") {
    // Reloading keeps the same view and origin, so localStorage written by an earlier load is
    // still there. The tests use this to set the stored tab before the next open().
    EXPECT_TRUE(load_uri(*view, url_of(*server, "/index.html") + std::string(query)));
    // act("") settles the start-up promises and returns the commands invoked while the page
    // loaded.
    return act("");
  }

  std::string value(std::string_view expression) { return js(*view, expression); }

  // Runs statements, lets the promises they started settle and returns the commands invoked meanwhile.
  std::string act(std::string_view statements) {
    // take() empties the call list, so each act() reports only the commands invoked since the
    // previous one.
    return js_async(*view, std::string(statements) + ";\nawait __test.settle();\nreturn __test.take();");
  }

  // A key press: whether the page consumed it, and the commands it invoked.
  std::string press(std::string_view init) {
    // consumed is whether the keydown had its default prevented.
    return js_async(*view, "const consumed = __test.key(" + std::string(init) +
                               ");\nawait __test.settle();\nreturn [consumed, __test.take()];");
  }

  std::unique_ptr<PageServer> server;
  std::unique_ptr<TestView> view;
};

TEST_F(ShellController, RestoresTheStoredTabHalfASecondAfterStart) {
  // Nothing stored yet: Store Admin at once.
  EXPECT_EQ(open(), R"([["switch_portal",{"portal":"admin"}]])");
  EXPECT_EQ(value("__test.stored()"), R"("admin")");

  value("localStorage.setItem('tavro_ecosystem_active_tab', 'delivery')");
  // A valid stored tab is not switched to at load. Admin stays marked until the restore timer
  // fires.
  EXPECT_EQ(open(), "[]");
  EXPECT_EQ(value("__test.tabs()"), R"(["tabAdmin"])");
  // With the fake clock, 499 ms is still before the restore and the 500th ms runs it.
  EXPECT_EQ(act("__test.advance(499)"), "[]");
  EXPECT_EQ(value("__test.tabs()"), R"(["tabAdmin"])");
  EXPECT_EQ(act("__test.advance(1)"), R"([["switch_portal",{"portal":"delivery"}]])");
  EXPECT_EQ(value("__test.tabs()"), R"(["tabDelivery"])");
  EXPECT_EQ(value("__test.stored()"), R"("delivery")");

  // A tab chosen while the restore is pending gives way to the restored one.
  value("localStorage.setItem('tavro_ecosystem_active_tab', 'pay')");
  EXPECT_EQ(open(), "[]");
  // Clicking Delivery while the restore is pending invokes its own switch. The restore timer is
  // not cancelled, so at 500 ms it switches to pay anyway.
  EXPECT_EQ(act("__test.click('tabDelivery')"), R"([["switch_portal",{"portal":"delivery"}]])");
  EXPECT_EQ(act("__test.advance(500)"), R"([["switch_portal",{"portal":"pay"}]])");
  EXPECT_EQ(value("__test.tabs()"), R"(["tabPay"])");
  // Fake time now reaches 2500 ms, below the 3000 ms clipboard interval, so nothing else runs.
  EXPECT_EQ(act("__test.advance(2000)"), "[]");
}

TEST_F(ShellController, StoredValuesThatAreNoPortalKeySwitchToStoreAdminAtOnce) {
  open();
  // Each value is either not a portal key or an Object.prototype name. Every one is treated as
  // nothing stored: admin at once and no restore at 500 ms.
  for (const std::string stored : {"", "bogus", "Delivery", "constructor", "__proto__"}) {
    SCOPED_TRACE(stored);
    value("localStorage.setItem('tavro_ecosystem_active_tab', '" + stored + "')");
    EXPECT_EQ(open(), R"([["switch_portal",{"portal":"admin"}]])");
    EXPECT_EQ(value("__test.tabs()"), R"(["tabAdmin"])");
    EXPECT_EQ(act("__test.advance(500)"), "[]");
  }
}

TEST_F(ShellController, UnreadableStorageStartsWithoutASwitchAndTabsStillChange) {
  // Reading storage throws. Start-up then invokes nothing, neither at once nor at 500 ms, and
  // raises no error.
  EXPECT_EQ(open("?storage=broken"), "[]");
  EXPECT_EQ(act("__test.advance(500)"), "[]");
  EXPECT_EQ(value("__test.tabs()"), R"(["tabAdmin"])");

  EXPECT_EQ(act("__test.click('tabPay')"), R"([["switch_portal",{"portal":"pay"}]])");
  EXPECT_EQ(value("__test.tabs()"), R"(["tabPay"])");
  // setActiveTabUi only updates the marks and invokes no command.
  EXPECT_EQ(act("setActiveTabUi('delivery')"), "[]");
  EXPECT_EQ(value("__test.tabs()"), R"(["tabDelivery"])");
}

TEST_F(ShellController, SetActiveTabUiMarksOnlyThatTabAndTheButtonsFollowIt) {
  open();
  // setActiveTabUi stores the name and marks the tab. Reload and External then use that name as
  // their portal argument.
  EXPECT_EQ(act("setActiveTabUi('pay')"), "[]");
  EXPECT_EQ(value("__test.tabs()"), R"(["tabPay"])");
  EXPECT_EQ(value("__test.stored()"), R"("pay")");
  EXPECT_EQ(act("__test.click('btnReload')"), R"([["reload_portal",{"portal":"pay"}]])");
  EXPECT_EQ(act("__test.click('btnExternal')"), R"([["open_external",{"portal":"pay"}]])");

  // The name is not checked: no tab stays marked and the name is kept as it is.
  EXPECT_EQ(act("setActiveTabUi('foo')"), "[]");
  EXPECT_EQ(value("__test.tabs()"), "[]");
  EXPECT_EQ(value("__test.stored()"), R"("foo")");
  EXPECT_EQ(act("__test.click('btnReload')"), R"([["reload_portal",{"portal":"foo"}]])");

  // switchPortal both invokes switch_portal and marks the tab.
  EXPECT_EQ(act("switchPortal('delivery')"), R"([["switch_portal",{"portal":"delivery"}]])");
  EXPECT_EQ(value("__test.tabs()"), R"(["tabDelivery"])");
}

TEST_F(ShellController, AddsNoGlobalsButItsTwoFunctions) {
  open();
  EXPECT_EQ(value(R"((() => {
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    const bare = new Set(Object.getOwnPropertyNames(frame.contentWindow));
    frame.remove();
    return Object.getOwnPropertyNames(window).filter((n) => !bare.has(n) && !/^\d+$/.test(n)).sort();
  })())"),
            R"(["__TAVRO_BRIDGE__","__test","setActiveTabUi","switchPortal"])");
}

TEST_F(ShellController, TabsAndButtonsInvokeTheirCommands) {
  open();
  EXPECT_EQ(act("__test.click('tabDelivery')"), R"([["switch_portal",{"portal":"delivery"}]])");
  EXPECT_EQ(value("__test.tabs()"), R"(["tabDelivery"])");
  EXPECT_EQ(value("__test.stored()"), R"("delivery")");
  EXPECT_EQ(act("__test.click('btnReload')"), R"([["reload_portal",{"portal":"delivery"}]])");
  EXPECT_EQ(act("__test.click('btnExternal')"), R"([["open_external",{"portal":"delivery"}]])");

  // The store switch asks first and does nothing when the user declines.
  EXPECT_EQ(act("__test.click('btnLogout')"), "[]");
  EXPECT_EQ(value("__test.questions"), R"(["Switch store or log in with another account?"])");
  EXPECT_EQ(act("__test.confirmAnswer = true; __test.click('btnLogout')"), R"([["logout_or_switch_store",{}]])");
}

TEST_F(ShellController, KeyboardShortcutsUseControlOutsideMacs) {
  open();
  struct Case {
    std::string init;
    std::string expected;  // [consumed, commands]
  };
  // The cases share one page, so tab state carries over. '3' makes pay current, so the next
  // reloads name pay, and '2' then '1' leave admin marked. Shift+R, Meta alone, unmodified keys,
  // Ctrl+P and Ctrl+Enter with no pending order are not consumed. F11 and Ctrl+F (with or without
  // Meta) toggle full screen.
  const std::vector<Case> cases = {
      {"{key: '3', ctrlKey: true}", R"([true,[["switch_portal",{"portal":"pay"}]]])"},
      {"{key: 'r', ctrlKey: true}", R"([true,[["reload_portal",{"portal":"pay"}]]])"},
      {"{key: 'R', ctrlKey: true}", R"([true,[["reload_portal",{"portal":"pay"}]]])"},
      {"{key: 'R', ctrlKey: true, shiftKey: true}", "[false,[]]"},
      {"{key: '2', ctrlKey: true}", R"([true,[["switch_portal",{"portal":"delivery"}]]])"},
      {"{key: '1', ctrlKey: true}", R"([true,[["switch_portal",{"portal":"admin"}]]])"},
      {"{key: 'f', ctrlKey: true}", "[true," + std::string(kToggleSequence) + "]"},
      {"{key: 'F', ctrlKey: true, metaKey: true}", "[true," + std::string(kToggleSequence) + "]"},
      {"{key: 'F11'}", "[true," + std::string(kToggleSequence) + "]"},
      {"{key: 'Enter', ctrlKey: true}", "[false,[]]"},
      {"{key: '1', metaKey: true}", "[false,[]]"},
      {"{key: 'r', metaKey: true}", "[false,[]]"},
      {"{key: 'f'}", "[false,[]]"},
      {"{key: '1'}", "[false,[]]"},
      {"{key: 'p', ctrlKey: true}", "[false,[]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.init);
    EXPECT_EQ(press(c.init), c.expected);
  }
  EXPECT_EQ(value("__test.tabs()"), R"(["tabAdmin"])");
}

TEST_F(ShellController, KeyboardShortcutsUseCommandOnMacs) {
  // The start-up switch still happens with platform=mac. On a Mac, Meta replaces Ctrl, Ctrl alone
  // is ignored, and full screen needs Meta with Ctrl.
  EXPECT_EQ(open("?platform=mac"), R"([["switch_portal",{"portal":"admin"}]])");
  EXPECT_EQ(press("{key: '2', metaKey: true}"), R"([true,[["switch_portal",{"portal":"delivery"}]]])");
  EXPECT_EQ(press("{key: 'r', metaKey: true}"), R"([true,[["reload_portal",{"portal":"delivery"}]]])");
  EXPECT_EQ(press("{key: 'f', metaKey: true, ctrlKey: true}"), "[true," + std::string(kToggleSequence) + "]");
  EXPECT_EQ(press("{key: '1', ctrlKey: true}"), "[false,[]]");
  EXPECT_EQ(press("{key: 'r', ctrlKey: true}"), "[false,[]]");
}

TEST_F(ShellController, SnifferOffersTrimmedTextsLongerThanTenWithAMobileNumber) {
  struct Case {
    std::string clipboard;  // JavaScript value that read_clipboard answers
    std::string pill;
  };
  // The text is trimmed before anything else. Digits starting 01, +880 or 880 are offered, even
  // when they sit inside longer text or a longer run of digits ("99013123456789" gives
  // 01312345678). Ten characters after trimming are too few. 01212345678 is not offered.
  // Whitespace alone, a number and an array are ignored.
  const std::vector<Case> cases = {
      {"'01712345678'", pill_with("01712345678")},
      {"'+8801712345678'", pill_with("+8801712345678")},
      {"'Rahim, Dhanmondi 27, 8801912345678, 2 pcs'", pill_with("8801912345678")},
      {"'ref 99013123456789 paid'", pill_with("01312345678")},
      {"' \\n\\t01712345678 \\n'", pill_with("01712345678")},
      {"'1712345678'", std::string(kIdlePill)},
      {"'  1712345678  '", std::string(kIdlePill)},
      {"'01212345678'", std::string(kIdlePill)},
      {"'no phone number in this text'", std::string(kIdlePill)},
      {"'            '", std::string(kIdlePill)},
      {"8801712345678", std::string(kIdlePill)},
      {"['01712345678']", std::string(kIdlePill)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipboard);
    // Each case reloads, so the fake clock restarts at zero and the first clipboard read is at
    // 3000 ms.
    open();
    // From the second page on, the stored tab is restored first.
    act("__test.advance(2999)");
    EXPECT_EQ(act("__test.answers.read_clipboard = " + c.clipboard + "; __test.advance(1)"),
              R"([["read_clipboard",{}]])");
    EXPECT_EQ(value("__test.pill()"), c.pill);
  }
}

TEST_F(ShellController, ClipboardIsReadEveryThreeSecondsAndOnFocus) {
  open();
  EXPECT_EQ(act("__test.advance(2999)"), "[]");
  // The read is repeated every 3000 ms. After the reads at 3000, 6000 and 9000 ms, a focus event
  // reads the clipboard at once.
  EXPECT_EQ(act("__test.advance(1)"), R"([["read_clipboard",{}]])");
  EXPECT_EQ(act("__test.advance(6000)"), R"([["read_clipboard",{}],["read_clipboard",{}]])");
  EXPECT_EQ(act("dispatchEvent(new FocusEvent('focus'))"), R"([["read_clipboard",{}]])");
}

TEST_F(ShellController, AnOrderIsOfferedOnceAndInsertedByControlEnterOrTheFirstPillClick) {
  open();
  // A focus event triggers an immediate read of whatever read_clipboard answers.
  const auto copy = [&](const std::string& text) {
    act("__test.answers.read_clipboard = " + text + "; dispatchEvent(new FocusEvent('focus'))");
    return value("__test.pill()");
  };
  EXPECT_EQ(copy("'01712345678 Rahim'"), pill_with("01712345678"));
  // A newer order replaces the pending one; text without a number leaves it pending.
  EXPECT_EQ(copy("'Karim 01812345678'"), pill_with("01812345678"));
  EXPECT_EQ(copy("'hello there, friend'"), pill_with("01812345678"));

  // Ctrl+Enter inserts the pending text as a whole, not just its number, and returns the pill to
  // idle. With nothing pending, Ctrl+Enter is not consumed.
  EXPECT_EQ(press("{key: 'Enter', ctrlKey: true}"), R"([true,[["insert_order",{"text":"Karim 01812345678"}]]])");
  EXPECT_EQ(value("__test.pill()"), kIdlePill);
  EXPECT_EQ(press("{key: 'Enter', ctrlKey: true}"), "[false,[]]");

  // The same order again, white space and all, is not offered; an older one is.
  EXPECT_EQ(copy("'\\n  Karim 01812345678 \\t'"), kIdlePill);
  EXPECT_EQ(copy("'01712345678 Rahim'"), pill_with("01712345678"));

  // A click with an order pending inserts it and invokes nothing else.
  EXPECT_EQ(act("__test.click('snifferPill')"), R"([["insert_order",{"text":"01712345678 Rahim"}]])");
  EXPECT_EQ(value("__test.pill()"), kIdlePill);
  // With nothing pending, a click checks the clipboard at once.
  EXPECT_EQ(act("__test.answers.read_clipboard = '01912345678'; __test.click('snifferPill')"),
            R"([["read_clipboard",{}]])");
  EXPECT_EQ(value("__test.pill()"), pill_with("01912345678"));
}

TEST_F(ShellController, FullScreenSequencesUpdateTheButtonOrStopSilentlyAtAFailure) {
  struct Trigger {
    std::string name;
    std::string statement;
  };
  const std::vector<Trigger> triggers = {
      {"button", "__test.click('btnFullscreen')"},
      {"double-click on the bar", "__test.mouse('.portal-segmented-control', 'dblclick', 0)"},
      {"Ctrl+F", "__test.key({key: 'f', ctrlKey: true})"},
      {"F11", "__test.key({key: 'F11'})"},
  };
  for (const Trigger& trigger : triggers) {
    SCOPED_TRACE(trigger.name);
    // Reloading resets __test, so the answers and failures set for the previous trigger do not
    // carry over.
    open();
    EXPECT_EQ(act("__test.answers.is_fullscreen = true; " + trigger.statement), kToggleSequence);
    EXPECT_EQ(value("__test.fullscreen()"), kFullscreenForm);

    // When toggle_fullscreen rejects, is_fullscreen is never invoked and the button keeps its
    // form.
    EXPECT_EQ(act("__test.failures.toggle_fullscreen = 'denied'; " + trigger.statement),
              R"([["toggle_fullscreen",{}]])");
    EXPECT_EQ(value("__test.fullscreen()"), kFullscreenForm);

    // When is_fullscreen rejects, the button keeps the form it had.
    EXPECT_EQ(act("delete __test.failures.toggle_fullscreen; __test.failures.is_fullscreen = 'gone'; " +
                  trigger.statement),
              kToggleSequence);
    EXPECT_EQ(value("__test.fullscreen()"), kFullscreenForm);

    // is_fullscreen answering false brings back the windowed form.
    EXPECT_EQ(act("delete __test.failures.is_fullscreen; __test.answers.is_fullscreen = false; " +
                  trigger.statement),
              kToggleSequence);
    EXPECT_EQ(value("__test.fullscreen()"), kWindowedForm);
  }
}

TEST_F(ShellController, ResizeBringsTheFullScreenButtonInStep) {
  open();
  // A resize only asks is_fullscreen and sets the button from the answer. A failing answer leaves
  // the form as it was.
  EXPECT_EQ(act("__test.answers.is_fullscreen = true; dispatchEvent(new Event('resize'))"),
            R"([["is_fullscreen",{}]])");
  EXPECT_EQ(value("__test.fullscreen()"), kFullscreenForm);
  EXPECT_EQ(act("__test.failures.is_fullscreen = 'gone'; dispatchEvent(new Event('resize'))"),
            R"([["is_fullscreen",{}]])");
  EXPECT_EQ(value("__test.fullscreen()"), kFullscreenForm);
}

TEST_F(ShellController, TitleBarPressesOutsideControlsStartADrag) {
  open();
  // Adds a link and an input to the header actions, so drags can be checked on those controls too.
  value("document.querySelector('.mac-header-actions').insertAdjacentHTML('beforeend',"
        " '<a href=\"#x\" id=\"link\"><span>link</span></a><input id=\"field\">')");
  struct Case {
    std::string selector;
    int button;
    bool drags;
  };
  // Only the primary button on the bar, the traffic-light space, the segmented control's
  // background or the header actions starts a drag. Tabs, the pill text, button icons, links and
  // inputs do not, even through their child elements.
  const std::vector<Case> cases = {
      {".mac-titlebar", 0, true},
      {".mac-traffic-space", 0, true},
      {".portal-segmented-control", 0, true},
      {".mac-header-actions", 0, true},
      {".mac-titlebar", 1, false},
      {".mac-titlebar", 2, false},
      {"#tabDelivery .portal-tab-label", 0, false},
      {"#tabPay", 0, false},
      {"#snifferText", 0, false},
      {"#btnReload path", 0, false},
      {"#link span", 0, false},
      {"#field", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector + " button " + std::to_string(c.button));
    EXPECT_EQ(act("__test.mouse('" + c.selector + "', 'mousedown', " + std::to_string(c.button) + ")"),
              c.drags ? R"([["start_drag",{}]])" : "[]");
  }
  // Double-clicks on controls do not toggle full screen, so no command appears.
  for (const std::string selector : {"#tabPay .portal-tab-icon svg", "#btnExternal", "#link"}) {
    SCOPED_TRACE(selector + " double-click");
    EXPECT_EQ(act("__test.mouse('" + selector + "', 'dblclick', 0)"), "[]");
  }
  // None of these mouse events changed the marked tab.
  EXPECT_EQ(value("__test.tabs()"), R"(["tabAdmin"])");
}

TEST_F(ShellController, FailingCommandsLeaveNoErrorsBehind) {
  open();
  // Every command rejects. Expected order: the pill click with nothing pending reads the clipboard
  // before the mousedown's start_drag, then the resize asks is_fullscreen, and advancing to 3000
  // ms reads again. TearDown then finds no unhandled rejections.
  EXPECT_EQ(act(R"(
    for (const command of ['switch_portal', 'reload_portal', 'open_external', 'logout_or_switch_store',
                           'toggle_fullscreen', 'is_fullscreen', 'start_drag', 'read_clipboard', 'insert_order']) {
      __test.failures[command] = 'failed: ' + command;
    }
    __test.confirmAnswer = true;
    __test.click('tabPay');
    __test.click('btnReload');
    __test.click('btnExternal');
    __test.click('btnLogout');
    __test.click('snifferPill');
    __test.mouse('.mac-titlebar', 'mousedown', 0);
    dispatchEvent(new Event('resize'));
    __test.advance(3000))"),
            R"([["switch_portal",{"portal":"pay"}],["reload_portal",{"portal":"pay"}],)"
            R"(["open_external",{"portal":"pay"}],["logout_or_switch_store",{}],["read_clipboard",{}],)"
            R"(["start_drag",{}],["is_fullscreen",{}],["read_clipboard",{}]])");
  // A failed switch_portal still leaves pay marked.
  EXPECT_EQ(value("__test.tabs()"), R"(["tabPay"])");

  // An order inserted while insert_order fails still leaves the pill.
  EXPECT_EQ(act("delete __test.failures.read_clipboard; __test.answers.read_clipboard = '01712345678';"
                " __test.advance(3000); await __test.settle(); __test.click('snifferPill')"),
            R"([["read_clipboard",{}],["insert_order",{"text":"01712345678"}]])");
  EXPECT_EQ(value("__test.pill()"), kIdlePill);
}

TEST_F(ShellController, WithoutABridgeTabsStillChangeAndNothingThrows) {
  // "none" leaves __TAVRO_BRIDGE__ unset; "throws" makes reading it throw.
  for (const std::string query : {"?bridge=none", "?bridge=throws"}) {
    SCOPED_TRACE(query);
    open(query);
    EXPECT_EQ(value("__test.tabs()"), R"(["tabAdmin"])");
    act("__test.click('tabPay')");
    EXPECT_EQ(value("__test.tabs()"), R"(["tabPay"])");
    EXPECT_EQ(value("__test.stored()"), R"("pay")");
    // Ctrl+2 is still consumed and changes the tab, but no command can be invoked.
    EXPECT_EQ(press("{key: '2', ctrlKey: true}"), "[true,[]]");
    EXPECT_EQ(value("__test.tabs()"), R"(["tabDelivery"])");

    act(R"(
      __test.confirmAnswer = true;
      __test.click('btnFullscreen');
      __test.click('btnReload');
      __test.click('btnExternal');
      __test.click('btnLogout');
      __test.click('snifferPill');
      __test.mouse('.mac-titlebar', 'mousedown', 0);
      __test.mouse('.mac-titlebar', 'dblclick', 0);
      dispatchEvent(new FocusEvent('focus'));
      dispatchEvent(new Event('resize'));
      __test.advance(3000))");
    // With no bridge answering, the button stays windowed and the pill idle.
    EXPECT_EQ(value("__test.fullscreen()"), kWindowedForm);
    EXPECT_EQ(value("__test.pill()"), kIdlePill);
    EXPECT_EQ(press("{key: 'Enter', ctrlKey: true}"), "[false,[]]");
    // Errors are checked inside the loop, because the second load resets __test.
    EXPECT_EQ(value("__test.errors"), "[]");
  }
}

}  // namespace
