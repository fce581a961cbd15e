/*
 * Checks the menu bar and tray that setup_application installs, the order it installs them in, and
 * what happens when a step fails. It also checks the two handlers that map item ids to portal
 * switches, reload, print, store switch and quit. Each shell call is logged as an op string, so
 * behaviour is compared as lists of ops on fresh apps from set_up_workspace or make_workspace. The
 * handlers are called directly and also reached through emit_menu_event, which goes to whichever
 * handlers setup registered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/setup.h"
#include "commands/portal.h"
#include "commands/print.h"
#include "commands/session.h"
#include "commands_fixture.h"
#include "menus/app_menu.h"
#include "menus/tray.h"

namespace tavro {
namespace {

using namespace tavro::testing;
using shell::MenuItem;
using Ops = std::vector<std::string>;
using Routine = std::function<void(const shell::AppHandle&)>;

// One line per item, so a whole menu compares as a list of texts.
std::string describe(const MenuItem& item) {
  // This array is indexed by the numeric value of item.standard, so its order must match the
  // enumerators of the standard menu roles.
  static const char* const standard[] = {"About", "Quit",  "Undo",     "Redo", "Cut",        "Copy",
                                         "Paste", "SelectAll", "Minimize", "Zoom", "Fullscreen", "CloseWindow"};
  switch (item.kind) {
    case MenuItem::Kind::Custom:
      return "custom " + item.id + " | " + item.label + " | " + item.accelerator;
    case MenuItem::Kind::Standard:
      return std::string("standard ") + standard[static_cast<int>(item.standard)] + " | " + item.label;
    case MenuItem::Kind::Separator:
      return "separator";
    case MenuItem::Kind::Submenu:
      return "submenu " + item.label;
  }
  // This return is reached only if kind holds a value outside the four listed cases.
  return {};
}

Ops describe_all(const std::vector<MenuItem>& items) {
  Ops lines;
  for (const auto& item : items) lines.push_back(describe(item));
  return lines;
}

// The workspace as setup leaves it, with its menu bar, tray and handlers.
shell::AppHandle set_up_workspace() {
  shell::Builder builder;
  // The ActivePortal state is registered before the app is built and starts on "admin", because
  // the handlers read and write it.
  shell::manage<ActivePortal>(builder, "admin");
  auto app = recording::make_app({}, std::move(builder));
  // A failed setup is reported with its message but does not stop the test, whose later checks
  // then fail.
  const auto status = setup_application(app);
  EXPECT_TRUE(status) << (status ? "" : status.error().message);
  // Clearing the log leaves only the ops caused by what the test does next.
  recording::clear_ops(app);
  return app;
}

// This is the last op of a switch to pay: a script run in the main window that updates the tab bar
// only if the page defines setActiveTabUi.
const std::string kPayTabSync = R"(eval main window.setActiveTabUi && window.setActiveTabUi("pay");)";

// ---- Structure ---------------------------------------------------------------

TEST(ApplicationMenu, SetupInstallsTheSixSubmenusWithTheirItemsInOrder) {
  auto app = set_up_workspace();
  const auto menu = recording::application_menu(app);
  EXPECT_EQ(describe_all(menu), (Ops{"submenu Tavro", "submenu File", "submenu Edit", "submenu View", "submenu Portals",
                                     "submenu Window"}));
  // Custom items print as id, label and accelerator, so an item without an accelerator ends in a
  // bare separator. Standard items without a label of their own show an empty label.
  const std::vector<Ops> want = {
      {"standard About | About Tavro", "separator", "standard Quit | Quit Tavro"},
      {"custom menu_print | \xF0\x9F\x96\xA8\xEF\xB8\x8F Print Slips / Page | CmdOrCtrl+P", "separator",
       "custom menu_switch_store | \xF0\x9F\x9A\xAA Switch Store / Log Out | "},
      {"standard Undo | ", "standard Redo | ", "separator", "standard Cut | ", "standard Copy | ", "standard Paste | ",
       "standard SelectAll | "},
      {"standard Fullscreen | Toggle Full Screen", "separator",
       "custom menu_reload | \xF0\x9F\x94\x84 Reload Active Tab | CmdOrCtrl+R"},
      {"custom menu_admin | \xF0\x9F\x91\x91 Shop Admin & Analytics | CmdOrCtrl+1",
       "custom menu_delivery | \xF0\x9F\x9A\x9A Order & Delivery Desk | CmdOrCtrl+2",
       "custom menu_pay | \xF0\x9F\x92\xB3 Quick Pay Hub | CmdOrCtrl+3"},
      {"standard Minimize | ", "standard Zoom | ", "standard Fullscreen | ", "standard CloseWindow | "},
  };
  // Checking the count first keeps menu[i] in range inside the loop.
  ASSERT_EQ(menu.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(describe_all(menu[i].items), want[i]) << menu[i].label;
}

TEST(TrayMenu, SetupCreatesTheTrayWithThePortalsAndQuitOpeningOnPrimaryClick) {
  auto app = set_up_workspace();
  const auto tray = recording::tray(app);
  ASSERT_TRUE(tray.has_value());
  EXPECT_TRUE(tray->menu_on_left_click);
  EXPECT_TRUE(static_cast<bool>(tray->handler));
  EXPECT_EQ(describe_all(tray->menu), (Ops{"custom tray_admin | \xF0\x9F\x91\x91 Shop Admin & Analytics | ",
                                           "custom tray_delivery | \xF0\x9F\x9A\x9A Order & Delivery Desk | ",
                                           "custom tray_pay | \xF0\x9F\x92\xB3 Quick Pay Hub | ", "custom quit | Quit Tavro | "}));
}

// ---- Setup order and failures ----------------------------------------------

TEST(MenuSetup, InstallsMenuThenTrayThenRegistersTheMenuHandlerAndStopsAtTheFirstFailure) {
  // Setup runs these three steps in this order. A failing step is still recorded, and no later
  // step runs after it.
  const Ops all = {"menu install", "tray create", "menu-handler register"};
  struct Case {
    std::string failing;
    Ops reached;
  };
  const Case cases[] = {
      {"", all},
      {"menu", {"menu install"}},
      {"tray", {"menu install", "tray create"}},
      {"menu-handler", all},
  };
  for (const auto& c : cases) {
    shell::Builder builder;
    shell::manage<ActivePortal>(builder, "admin");
    auto app = recording::make_app({}, std::move(builder));
    if (!c.failing.empty()) recording::fail_ops(app, {c.failing});
    const bool succeeded = static_cast<bool>(setup_application(app));
    EXPECT_EQ(succeeded, c.failing.empty()) << c.failing;
    Ops reached;
    // Other ops are filtered out, so only the three setup steps are compared.
    for (const auto& op : recording::ops(app)) {
      if (op == "menu install" || op == "tray create" || op == "menu-handler register") reached.push_back(op);
    }
    EXPECT_EQ(reached, c.reached) << c.failing;
    // The handlers that made it in are the only ones that hear an event.
    recording::clear_ops(app);
    recording::emit_menu_event(app, "quit");
    // Quit exits only when the tray exists, because the tray's own handler acts on "quit". It
    // therefore works with no failure or when only the menu handler failed, but not when the menu
    // or tray step failed.
    EXPECT_EQ(recording::exit_status(app).has_value(), c.failing.empty() || c.failing == "menu-handler") << c.failing;
  }
}

// ---- Handlers ----------------------------------------------------------------

TEST(MenuHandlers, EachActsOnItsOwnIdsExactlyAndIgnoresEveryOtherText) {
  // nothing is the expected behaviour for ids that a handler must ignore, and switch_to builds the
  // expected direct call for a portal item.
  const Routine nothing = [](const shell::AppHandle&) {};
  const auto switch_to = [](const char* key) { return [key](const shell::AppHandle& a) { switch_portal(a, key); }; };
  struct Case {
    std::string id;
    Routine menu;
    Routine tray;
  };
  // The menu handler acts only on the menu_ ids and the tray handler only on the tray_ ids and
  // quit. Matching is exact, so changed case, surrounding spaces, partial ids and the empty string
  // do nothing in both handlers.
  const Case cases[] = {
      {"menu_admin", switch_to("admin"), nothing},
      {"menu_delivery", switch_to("delivery"), nothing},
      {"menu_pay", switch_to("pay"), nothing},
      {"menu_reload", [](const shell::AppHandle& a) { reload_portal(a, ""); }, nothing},
      {"menu_print", [](const shell::AppHandle& a) { print_portal(a, ""); }, nothing},
      {"menu_switch_store", [](const shell::AppHandle& a) { logout_or_switch_store(a); }, nothing},
      {"tray_admin", nothing, switch_to("admin")},
      {"tray_delivery", nothing, switch_to("delivery")},
      {"tray_pay", nothing, switch_to("pay")},
      {"quit", nothing, [](const shell::AppHandle& a) { shell::exit_app(a, 0); }},
      {"MENU_ADMIN", nothing, nothing},
      {"Menu_pay", nothing, nothing},
      {"Tray_pay", nothing, nothing},
      {"QUIT", nothing, nothing},
      {"menu_admin ", nothing, nothing},
      {" quit", nothing, nothing},
      {"menu_", nothing, nothing},
      {"admin", nothing, nothing},
      {"menu_quit", nothing, nothing},
      {"", nothing, nothing},
  };
  using Handler = void (*)(const shell::AppHandle&, std::string_view);
  struct Listener {
    const char* name;
    Handler handler;
    // This is a pointer to the Case column that holds this listener's expected routine.
    Routine Case::*expected;
  };
  const Listener listeners[] = {{"menu", handle_menu_event, &Case::menu}, {"tray", handle_tray_event, &Case::tray}};
  for (const auto& c : cases) {
    for (const auto& [name, handler, routine] : listeners) {
      // Delivery is shown first, so empty keys and switches to Store Admin
      // both have something to tell apart.
      auto app = make_workspace();
      // Both apps start on the same portal with a clear log, so any difference comes from the
      // handler alone.
      switch_portal(app, "delivery");
      recording::clear_ops(app);
      handler(app, c.id);

      auto expected = make_workspace();
      switch_portal(expected, "delivery");
      recording::clear_ops(expected);
      (c.*routine)(expected);

      EXPECT_EQ(recording::ops(app), recording::ops(expected)) << name << " handler, id \"" << c.id << '"';
      EXPECT_EQ(active_portal(app), active_portal(expected)) << name << " handler, id \"" << c.id << '"';
      EXPECT_EQ(recording::exit_status(app), recording::exit_status(expected)) << name << " handler, id \"" << c.id << '"';
    }
  }
}

TEST(MenuHandlers, PortalItemsEndWithTheTabSyncAndQuitExitsWithZero) {
  auto app = make_workspace();
  // A portal item's last op is the tab sync for the portal it selected.
  handle_menu_event(app, "menu_pay");
  ASSERT_FALSE(recording::ops(app).empty());
  EXPECT_EQ(recording::ops(app).back(), kPayTabSync);
  EXPECT_EQ(active_portal(app), "pay");

  recording::clear_ops(app);
  handle_tray_event(app, "tray_pay");
  // The tray item for the same portal must end with the same tab sync.
  EXPECT_EQ(recording::ops(app).back(), kPayTabSync);

  handle_tray_event(app, "quit");
  EXPECT_EQ(recording::exit_status(app), 0);
}

// ---- Through the shell's dispatch, after setup ---------------------------------

TEST(MenuDispatch, ReloadAndPrintActOnThePortalChosenInTheTray) {
  auto app = set_up_workspace();
  // Emitted through the shell, a tray id reaches the tray handler that setup registered.
  recording::emit_menu_event(app, "tray_pay");
  EXPECT_EQ(active_portal(app), "pay");
  ASSERT_FALSE(recording::ops(app).empty());
  EXPECT_EQ(recording::ops(app).back(), kPayTabSync);

  recording::clear_ops(app);
  // With no key, reload and print use the active portal, pay. Reload is a script run in pay_view,
  // while printing first queues a main task and then prints that view.
  recording::emit_menu_event(app, "menu_reload");
  recording::emit_menu_event(app, "menu_print");
  EXPECT_EQ(recording::ops(app), (Ops{"eval pay_view window.location.reload();", "main-task queued", "print pay_view"}));
}

TEST(MenuDispatch, EveryEventActsOnceWithBothHandlersListening) {
  auto app = set_up_workspace();
  // With both handlers registered, an event must act only once, producing the same ops as one
  // direct switch to delivery on a fresh workspace.
  recording::emit_menu_event(app, "menu_delivery");
  auto once = make_workspace();
  switch_portal(once, "delivery");
  EXPECT_EQ(recording::ops(app), recording::ops(once));

  recording::clear_ops(app);
  recording::emit_menu_event(app, "quit");
  // Quit gives a single exit op, not one per handler.
  EXPECT_EQ(recording::ops(app), Ops{"exit 0"});
  EXPECT_EQ(recording::exit_status(app), 0);
}

}  // namespace
}  // namespace tavro
