/*
 * Runs create_workspace and setup_application against the recording shell from commands_fixture,
 * then checks the recorded operation strings. The tests cover the order and geometry of the
 * created views, the navigation hook each view gets, which window events lay the views out again,
 * and the startup failure when the main window is missing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/setup.h"
#include "commands_fixture.h"
#include "tavro/settings.h"
#include "workspace/workspace.h"

namespace tavro {
namespace {

using testing::make_workspace;
namespace recording = shell::recording;

std::vector<std::string> creations(const shell::AppHandle& app) {
  std::vector<std::string> out;
  for (const auto& op : recording::ops(app)) {
    // Keeps only the create operations, in the order they were recorded.
    if (op.rfind("create ", 0) == 0) out.push_back(op);
  }
  return out;
}

TEST(Workspace, CreatesThePortalViewsInOrderAtTheComputedGeometry) {
  struct Case {
    std::optional<double> scale;
    std::optional<PhysicalSize> inner;
    std::string geometry;
  };
  // Geometry reads "@x,y wxh" in logical units. 2880x1840 at scale 2 gives 1440x920, and the
  // 48-unit header leaves 872. For 800x120 at scale 1 the expected height is 100, though 120 - 48
  // would give 72. An unreadable scale counts as 1, so 900 - 48 = 852.
  const Case cases[] = {
      {2.0, PhysicalSize{2880, 1840}, "@0,48 1440x872"},
      {1.0, PhysicalSize{800, 120}, "@0,48 800x100"},
      {2.0, std::nullopt, "@0,48 1440x872"},           // unreadable size: 2880 x 1840
      {std::nullopt, PhysicalSize{1440, 900}, "@0,48 1440x852"},  // unreadable scale: 1
  };
  for (const auto& c : cases) {
    auto app = make_workspace({.scale = c.scale, .inner = c.inner}, /*with_views=*/false);
    ASSERT_TRUE(create_workspace(app).ok());
    const auto created = creations(app);
    ASSERT_EQ(created.size(), 3u);
    const char* labels[] = {"admin_view", "delivery_view", "pay_view"};
    const char* paths[] = {"/shop-admin.html", "/index.html", "/pay/"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(created[i], std::string("create ") + labels[i] + " " + std::string(settings::portal_origin) + paths[i] +
                                " " + c.geometry);
    }
    const auto ops = recording::ops(app);
    // The last three operations must leave Store Admin as the only visible view.
    const std::vector<std::string> tail(ops.end() - 3, ops.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"hide delivery_view", "hide pay_view", "show admin_view"}));
  }
}

TEST(Workspace, EveryViewAsksTheNavigationPolicyWithItsOwnLabel) {
  auto app = make_workspace({}, /*with_views=*/false);
  ASSERT_TRUE(create_workspace(app).ok());
  const std::string shop_admin = std::string(settings::portal_origin) + "/shop-admin.html";
  // The same link is this view's own page in admin_view and a portal switch elsewhere.
  EXPECT_TRUE(recording::navigation_hook(app, "admin_view")(shop_admin));
  EXPECT_FALSE(recording::navigation_hook(app, "delivery_view")(shop_admin));
  EXPECT_EQ(app.state<ActivePortal>()->get(), "admin");
  // An action URL is never loaded, but its effect still runs: the active portal becomes pay.
  EXPECT_FALSE(recording::navigation_hook(app, "admin_view")("tavro-action://switch-portal?url=pay"));
  EXPECT_EQ(app.state<ActivePortal>()->get(), "pay");
}

TEST(Workspace, OnlyResizeAndScaleChangesLayTheViewsOut) {
  auto app = make_workspace({}, /*with_views=*/false);
  ASSERT_TRUE(setup_application(app).ok());
  using E = shell::WindowEvent;
  // These events must record no operations at all.
  for (auto event : {E::Moved, E::CloseRequested, E::Focused, E::Unfocused, E::Destroyed}) {
    recording::clear_ops(app);
    recording::emit_window_event(app, "main", event);
    EXPECT_TRUE(recording::ops(app).empty());
  }
  for (auto event : {E::Resized, E::ScaleFactorChanged}) {
    recording::clear_ops(app);
    recording::emit_window_event(app, "main", event);
    const auto ops = recording::ops(app);
    // One size operation for each of the three views.
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [](const std::string& op) { return op.rfind("size ", 0) == 0; }), 3);
  }
}

TEST(Startup, WithoutTheMainWindowRunFailsWithWindowNotFound) {
  shell::Builder builder;
  shell::manage<ActivePortal>(builder, "admin");
  builder.setup = setup_application;
  // With no main window in the context, setup fails and run returns the "window not found" error
  // unchanged.
  shell::Context context;  // declares no window
  auto result = shell::run(std::move(builder), std::move(context));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "window not found");
}

}  // namespace
}  // namespace tavro
