/*
 * These tests drive the command handlers against a recording application and compare the text of
 * each recorded operation, such as "size label WxH", "eval label script", "print label" or
 * "fullscreen main on", along with the URLs handed to the opener. Most tests build the expected
 * sequence by running simpler handlers on a second workspace, so changing switch_portal's order
 * changes every test built on it. The window-control tests inject the worker's sleep through
 * SleepGate so the test thread decides when each delayed layout happens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/order.h"
#include "commands/portal.h"
#include "commands/print.h"
#include "commands/session.h"
#include "commands/window.h"
#include "commands_fixture.h"
#include "core/scripts.h"
#include "tavro/settings.h"
#include "workspace/layout.h"

namespace tavro {
namespace {

using namespace tavro::testing;
using Ops = std::vector<std::string>;

// This script is expected in the target view each time a portal is switched to.
const std::string kActivation(portal_activation_script());

// The six operations of one layout at the default 1440x900, scale 1.
Ops layout_ops(const Ops& labels = {"admin_view", "delivery_view", "pay_view"}, const std::string& size = "1440x852") {
  // Views sit below a 48-pixel header: a 900-pixel inner height gives 852. In the retina case
  // 1840/2 = 920 gives 872. In the short case 120 would give 72, but the height is kept at 100.
  Ops ops;
  for (const auto& label : labels) {
    ops.push_back("size " + label + " " + size);
    ops.push_back("position " + label + " 0,48");
  }
  return ops;
}

Ops concat(std::initializer_list<Ops> parts) {
  Ops all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// ---- Layout ----------------------------------------------------------------

TEST(ResizeSubviews, LaysOutEveryExistingViewFromInnerSizeAndScale) {
  struct Case {
    const char* name;
    recording::Setup setup;
    Ops missing_views;
    Ops want;
  };
  const Case cases[] = {
      {"retina", {.scale = 2.0, .inner = PhysicalSize{2880, 1840}}, {}, layout_ops({"admin_view", "delivery_view", "pay_view"}, "1440x872")},
      {"short window keeps 100", {.scale = 1.0, .inner = PhysicalSize{800, 120}}, {}, layout_ops({"admin_view", "delivery_view", "pay_view"}, "800x100")},
      {"scale unreadable means 1", {.scale = std::nullopt, .inner = PhysicalSize{1440, 900}}, {}, layout_ops()},
      {"missing view skipped", {}, {"delivery_view"}, layout_ops({"admin_view", "pay_view"})},
      {"inner size unreadable", {.inner = std::nullopt}, {}, {}},
      {"no window", {.main_window = false}, {}, {}},
  };
  // Views are removed after the workspace is built, so resize_subviews must skip labels that no
  // longer exist. An unreadable inner size or a missing window records nothing at all.
  for (const auto& c : cases) {
    auto app = make_workspace(c.setup);
    for (const auto& label : c.missing_views) recording::remove_webview(app, label);
    resize_subviews(app);
    EXPECT_EQ(recording::ops(app), c.want) << c.name;
  }
}

// After switching to pay, the other two views are hidden, yet each still gets 1000x652 (700 minus
// 48).
TEST(ResizeSubviews, HiddenViewsGetTheNewSizeToo) {
  auto app = make_workspace();
  switch_portal(app, "pay");
  recording::set_inner_size(app, PhysicalSize{1000, 700});
  recording::clear_ops(app);
  resize_subviews(app);
  EXPECT_EQ(recording::ops(app), layout_ops({"admin_view", "delivery_view", "pay_view"}, "1000x652"));
}

// ---- Switching -------------------------------------------------------------

TEST(SwitchPortal, HidesTheOthersAroundTheTargetInFixedOrder) {
  // The sequence is layout, then the three views in fixed order (hidden, or shown, focused and
  // activated when it is the target), layout again, and last the tab sync in the main page.
  auto app = make_workspace();
  switch_portal(app, "pay");
  EXPECT_EQ(active_portal(app), "pay");
  EXPECT_EQ(recording::ops(app), concat({layout_ops(),
                                         {"hide admin_view", "hide delivery_view", "show pay_view", "focus pay_view",
                                          "eval pay_view " + kActivation},
                                         layout_ops(),
                                         {R"(eval main window.setActiveTabUi && window.setActiveTabUi("pay");)"}}));
}

// The stored key is kept as given while admin_view is the one shown, and the tab sync receives
// "foo", not "admin".
TEST(SwitchPortal, UnknownKeyIsStoredVerbatimAndShowsStoreAdmin) {
  auto app = make_workspace();
  switch_portal(app, "foo");
  EXPECT_EQ(active_portal(app), "foo");
  EXPECT_EQ(recording::ops(app), concat({layout_ops(),
                                         {"show admin_view", "focus admin_view", "eval admin_view " + kActivation,
                                          "hide delivery_view", "hide pay_view"},
                                         layout_ops(),
                                         {R"(eval main window.setActiveTabUi && window.setActiveTabUi("foo");)"}}));
}

// With no portal views there is no layout at all, only the key update and the tab sync.
TEST(SwitchPortal, WithoutPortalViewsStillStoresTheKeyAndSyncsTheTab) {
  auto app = make_workspace({}, /*with_views=*/false);
  switch_portal(app, "delivery");
  EXPECT_EQ(active_portal(app), "delivery");
  EXPECT_EQ(recording::ops(app), Ops{R"(eval main window.setActiveTabUi && window.setActiveTabUi("delivery");)"});
}

// Every kind of operation fails, yet the recording matches a healthy run: each step is still
// attempted, and a failure does not stop the steps after it.
TEST(SwitchPortal, FailingOperationsDoNotStopTheOthers) {
  auto app = make_workspace();
  recording::fail_ops(app, {"size", "position", "show", "hide", "focus", "eval"});
  switch_portal(app, "delivery");
  auto healthy = make_workspace();
  switch_portal(healthy, "delivery");
  EXPECT_EQ(recording::ops(app), recording::ops(healthy));
  EXPECT_EQ(active_portal(app), "delivery");
}

// Without ActivePortal state, the target is still activated and the main page is still synced
// exactly once.
TEST(SwitchPortal, WithoutManagedStateStillSwitches) {
  auto app = make_workspace({}, true, /*with_state=*/false);
  switch_portal(app, "pay");
  EXPECT_EQ(evals_in(app, "pay_view"), Ops{kActivation});
  EXPECT_EQ(evals_in(app, "main").size(), 1u);
}

// ---- Empty key: the active portal --------------------------------------------

TEST(PortalArgument, EmptyMeansTheActivePortalForReloadPrintAndOpen) {
  struct Case {
    std::optional<std::string> switched_to;
    std::string argument;
    std::string label;
    std::string home_path;
  };
  // An empty argument follows the active portal. Keys are matched exactly, so "xyz" and "Delivery"
  // fall back to admin_view and /shop-admin.html. A non-empty argument overrides the active
  // portal.
  const Case cases[] = {
      {std::nullopt, "", "admin_view", "/shop-admin.html"},
      {"delivery", "", "delivery_view", "/index.html"},
      {"pay", "", "pay_view", "/pay/"},
      {"xyz", "", "admin_view", "/shop-admin.html"},
      {"Delivery", "", "admin_view", "/shop-admin.html"},
      {"admin", "pay", "pay_view", "/pay/"},
      {"pay", "delivery", "delivery_view", "/index.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switched_to.value_or("(start)") + " / \"" + c.argument + "\"");
    auto app = make_workspace();
    if (c.switched_to) switch_portal(app, *c.switched_to);
    recording::clear_ops(app);
    recording::clear_launched_urls();

    reload_portal(app, c.argument);
    print_portal(app, c.argument);
    open_external(app, c.argument);
    // Printing records a queued main task before the print itself. The opened URL is portal_origin
    // followed by the portal's home path.
    EXPECT_EQ(recording::ops(app), (Ops{"eval " + c.label + " window.location.reload();", "main-task queued",
                                       "print " + c.label}));
    EXPECT_EQ(recording::launched_urls(), Ops{std::string(settings::portal_origin) + c.home_path});
  }
}

TEST(PortalArgument, WithoutManagedStateEmptyMeansStoreAdmin) {
  auto app = make_workspace({}, true, /*with_state=*/false);
  reload_portal(app, "");
  print_portal(app, "");
  EXPECT_EQ(recording::ops(app), (Ops{"eval admin_view window.location.reload();", "main-task queued", "print admin_view"}));
}

// With the view gone, reload records nothing and print still queues its main task but never
// prints.
TEST(PortalArgument, MissingViewIsNeitherReloadedNorPrinted) {
  auto app = make_workspace();
  recording::remove_webview(app, "pay_view");
  reload_portal(app, "pay");
  print_portal(app, "pay");
  EXPECT_EQ(recording::ops(app), Ops{"main-task queued"});
}

TEST(OpenUrl, HandsOnlyTrimmedAbsoluteNonFileUrlsToTheOpener) {
  recording::clear_launched_urls();
  // Surrounding whitespace, including \r\n, is trimmed. Blank text, including an ideographic
  // space, a relative path, a file URL and text starting with a dash are dropped, while mailto
  // passes as an absolute non-file URL.
  for (const char* text : {" \n https://example.com/x \r\n", "", " \u3000 ", "/etc/passwd", "file:///etc/passwd",
                           "-https://example.com", "mailto:a@example.com"}) {
    open_url(text);
  }
  EXPECT_EQ(recording::launched_urls(), (Ops{"https://example.com/x", "mailto:a@example.com"}));
}

// ---- Order capture -----------------------------------------------------------

TEST(InsertOrder, SwitchesToDeliveryThenPostsTheTextRightAfterActivation) {
  auto app = make_workspace();
  insert_order(app, "");
  auto switched = make_workspace();
  switch_portal(switched, "delivery");
  // The order insert is exactly a switch to delivery followed by one paste script, which lands
  // right after the activation script. Empty text still produces a paste.
  EXPECT_EQ(recording::ops(app), concat({recording::ops(switched), {"eval delivery_view " + paste_order_script("")}}));
  EXPECT_EQ(evals_in(app, "delivery_view"), (Ops{kActivation, paste_order_script("")}));
  EXPECT_EQ(active_portal(app), "delivery");
}

TEST(InsertOrder, WithoutDeliveryViewOnlySwitches) {
  auto app = make_workspace();
  recording::remove_webview(app, "delivery_view");
  insert_order(app, "Rahim 01712345678");
  EXPECT_EQ(active_portal(app), "delivery");
  EXPECT_TRUE(evals_in(app, "delivery_view").empty());
  EXPECT_EQ(recording::ops(app).back(), R"(eval main window.setActiveTabUi && window.setActiveTabUi("delivery");)");
}

// Each call answers exactly once. Valid UTF-8 comes back unchanged, line endings included, and
// text with a \xFF byte comes back empty rather than partly.
TEST(ReadClipboard, AnswersTheTextWholeOrEmptyWhenNotUtf8) {
  auto app = make_workspace();
  for (const std::string text : {"Hello", "Hello\n", "নাম\r\n", "bad \xFF byte"}) {
    recording::set_clipboard(app, text);
    std::vector<std::string> answers;
    read_clipboard(app, [&answers](std::string got) { answers.push_back(std::move(got)); });
    EXPECT_EQ(answers, Ops{text.find('\xFF') == std::string::npos ? text : ""});
  }
}

// ---- Session sync ------------------------------------------------------------

TEST(Broadcasts, ReachEveryPortalViewThatExistsButNeverTheShell) {
  auto app = make_workspace();
  recording::remove_webview(app, "pay_view");
  const auto user = nlohmann::json::parse(R"({"b":1,"a":2})");
  broadcast_ecosystem_auth(app, "tok", user, "csrf");
  broadcast_ecosystem_logout(app);
  const std::string auth = auth_broadcast_script("tok", user, "csrf");
  const std::string logout(logout_broadcast_script());
  // The broadcasts reach the existing portal views in fixed order, admin then delivery, and never
  // "main".
  EXPECT_EQ(recording::ops(app), (Ops{"eval admin_view " + auth, "eval delivery_view " + auth,
                                      "eval admin_view " + logout, "eval delivery_view " + logout}));
}

TEST(LogoutOrSwitchStore, SwitchesToAdminBeforeSigningEveryPortalOut) {
  auto app = make_workspace();
  switch_portal(app, "pay");
  recording::clear_ops(app);
  logout_or_switch_store(app);

  auto expected = make_workspace();
  switch_portal(expected, "pay");
  recording::clear_ops(expected);
  switch_portal(expected, "admin");
  const std::string sign_out = sign_out_script(settings::portal_origin);
  // Signing out starts only after the full switch to admin, and then reaches each portal view in
  // order.
  EXPECT_EQ(recording::ops(app), concat({recording::ops(expected),
                                         {"eval admin_view " + sign_out, "eval delivery_view " + sign_out,
                                          "eval pay_view " + sign_out}}));
  EXPECT_EQ(active_portal(app), "admin");
}

TEST(OpenAdminProductEdit, BringsStoreAdminForwardFirst) {
  auto app = make_workspace();
  switch_portal(app, "delivery");
  recording::clear_ops(app);
  open_admin_product_edit(app, "https://portal.example/shop-admin.html#product-editor/42");
  const Ops ops = recording::ops(app);
  ASSERT_FALSE(ops.empty());
  // The tab sync comes just before the edit script, so the admin portal is in front before the
  // edit runs. The activation script is the first eval in admin_view.
  EXPECT_EQ(ops[ops.size() - 2], R"(eval main window.setActiveTabUi && window.setActiveTabUi("admin");)");
  EXPECT_EQ(ops.back(), "eval admin_view " + product_edit_script("https://portal.example/shop-admin.html#product-editor/42"));
  EXPECT_EQ(evals_in(app, "admin_view").front(), kActivation);
  EXPECT_EQ(active_portal(app), "admin");

  recording::remove_webview(app, "admin_view");
  recording::clear_ops(app);
  // Without admin_view the switch still happens, and the tab sync is the last operation.
  open_admin_product_edit(app, "x");
  EXPECT_EQ(recording::ops(app).back(), R"(eval main window.setActiveTabUi && window.setActiveTabUi("admin");)");
}

// ---- Window control ----------------------------------------------------------

// Stands in for the worker's sleeps: each one blocks until the test releases it.
struct SleepGate {
  // sleeps records each requested duration in arrival order. released counts the sleeps let go:
  // the nth sleeper waits until released is at least n, so sleeps return in the order they
  // arrived.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::chrono::milliseconds> sleeps;
  std::size_t released = 0;

  void sleep(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    sleeps.push_back(duration);
    const std::size_t mine = sleeps.size();
    // Notifying before waiting wakes wait_for_sleeps, which shares the same condition variable.
    changed.notify_all();
    changed.wait(lock, [&] { return released >= mine; });
  }
  bool wait_for_sleeps(std::size_t count) {
    std::unique_lock lock(mutex);
    // The 10-second deadline makes a missing sleep fail the assertion instead of hanging the test.
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return sleeps.size() >= count; });
  }
  void release(std::size_t count) {
    std::lock_guard lock(mutex);
    // Releases may be granted before the sleeps arrive, so a sleep that comes later returns at
    // once.
    released += count;
    changed.notify_all();
  }
};

RelayoutSleep through(const std::shared_ptr<SleepGate>& gate) {
  // The lambda holds its own shared_ptr, so the gate lives as long as the callable the worker
  // thread keeps.
  return [gate](std::chrono::milliseconds duration) { gate->sleep(duration); };
}

// The worker's last layout follows its last sleep with nothing to signal it,
// so wait for its effect, with a generous deadline.
bool wait_for_op_count(const shell::AppHandle& app, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Only polling can observe the final layout, since no sleep follows it.
  while (recording::ops(app).size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The mode flips at once; the worker then sleeps 250 ms, lays out, sleeps 500 ms (750 ms in all),
// and lays out again. 1 + 6 + 6 = 13 operations.
TEST(ToggleFullscreen, FlipsTheModeAndLaysOutTwiceAfter250And750Ms) {
  auto app = make_workspace();
  auto gate = std::make_shared<SleepGate>();
  toggle_fullscreen(app, through(gate));
  EXPECT_EQ(recording::ops(app), Ops{"fullscreen main on"});

  ASSERT_TRUE(gate->wait_for_sleeps(1));
  EXPECT_EQ(recording::ops(app), Ops{"fullscreen main on"});
  gate->release(1);
  ASSERT_TRUE(gate->wait_for_sleeps(2));
  EXPECT_EQ(recording::ops(app), concat({{"fullscreen main on"}, layout_ops()}));
  gate->release(1);
  ASSERT_TRUE(wait_for_op_count(app, 13));
  EXPECT_EQ(recording::ops(app), concat({{"fullscreen main on"}, layout_ops(), layout_ops()}));
  EXPECT_EQ(gate->sleeps, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(250), std::chrono::milliseconds(500)}));
  EXPECT_TRUE(is_fullscreen(app));
}

TEST(ToggleFullscreen, OverlappingTogglesEachLayOutTwice) {
  auto app = make_workspace();
  auto gate = std::make_shared<SleepGate>();
  toggle_fullscreen(app, through(gate));
  toggle_fullscreen(app, through(gate));
  ASSERT_TRUE(gate->wait_for_sleeps(2));
  // Two toggles start two workers with two sleeps each, so four releases cover them all. 2 + 4
  // layouts × 6 = 26 operations, with pay_view sized once per layout.
  gate->release(4);
  ASSERT_TRUE(wait_for_op_count(app, 2 + 4 * 6));
  const Ops ops = recording::ops(app);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "size pay_view 1440x852"), 4);
  EXPECT_EQ(Ops(ops.begin(), ops.begin() + 2), (Ops{"fullscreen main on", "fullscreen main off"}));
  EXPECT_FALSE(is_fullscreen(app));
}

TEST(WindowControl, MissingWindowOrUnreadableStateChangesNothing) {
  // Without a window, or with an unreadable full-screen state, toggling records nothing and starts
  // no worker; the sleep callback fails the test if it is ever called.
  for (const recording::Setup setup : {recording::Setup{.main_window = false}, recording::Setup{.fullscreen = std::nullopt}}) {
    auto app = make_workspace(setup);
    toggle_fullscreen(app, [](std::chrono::milliseconds) { ADD_FAILURE() << "worker started"; });
    EXPECT_FALSE(is_fullscreen(app));
    EXPECT_TRUE(recording::ops(app).empty());
  }
  // Dragging records "drag main" only when the main window exists.
  auto app = make_workspace({.main_window = false});
  start_drag(app);
  EXPECT_TRUE(recording::ops(app).empty());
  auto windowed = make_workspace();
  start_drag(windowed);
  EXPECT_EQ(recording::ops(windowed), Ops{"drag main"});
}

}  // namespace
}  // namespace tavro
