/*
 * Checks three layout and lookup rules: the portal view rectangle derived from a window's physical
 * inner size and scale, the mapping from a portal key to its view label and home URL, and how an
 * empty key resolves through ActivePortal.
 */
#include <gtest/gtest.h>

#include "core/active_portal.h"
#include "core/layout.h"
#include "core/registry.h"

namespace tavro {
namespace {

TEST(PortalGeometry, FollowsScaleAndKeepsMinimumHeight) {
  struct Case {
    PhysicalSize inner;
    double scale;
    LogicalRect want;
  };
  // The physical size is divided by the scale, and the view starts 48 logical pixels down with a
  // minimum height of 100. So 2880x1840 at 2.0 gives 1440x920 and a height of 920-48=872, while
  // 800x120 at 1.0 leaves 72, which is raised to 100.
  const Case cases[] = {
      {{2880, 1840}, 2.0, {0, 48, 1440, 872}},
      {{800, 120}, 1.0, {0, 48, 800, 100}},  // 72 would be too short
      {{1440, 900}, 1.0, {0, 48, 1440, 852}},
      {{1500, 1200}, 1.5, {0, 48, 1000, 752}},
      {{1440, 148}, 1.0, {0, 48, 1440, 100}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(portal_view_rect(c.inner, c.scale), c.want) << c.inner.width << "x" << c.inner.height << " @" << c.scale;
  }
}

TEST(Registry, OnlyExactPayAndDeliveryLeaveStoreAdmin) {
  struct Case {
    const char* key;
    const char* label;
    const char* home;
  };
  // Matching is exact and case-sensitive: only "delivery" and "pay" select their own view. Every
  // other key, whether empty, differently cased or ending in a space, falls back to admin_view and
  // the shop-admin page under the given base.
  const Case cases[] = {
      {"admin", "admin_view", "https://p.example/shop-admin.html"},
      {"delivery", "delivery_view", "https://p.example/index.html"},
      {"pay", "pay_view", "https://p.example/pay/"},
      {"", "admin_view", "https://p.example/shop-admin.html"},
      {"Delivery", "admin_view", "https://p.example/shop-admin.html"},
      {"PAY", "admin_view", "https://p.example/shop-admin.html"},
      {"xyz", "admin_view", "https://p.example/shop-admin.html"},
      {"pay ", "admin_view", "https://p.example/shop-admin.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view_label_for_key(c.key), c.label) << '"' << c.key << '"';
    EXPECT_EQ(home_url_for_key("https://p.example", c.key), c.home) << '"' << c.key << '"';
  }
}

TEST(ActivePortal, EmptyArgumentResolvesToActiveOrStoreAdmin) {
  // A default ActivePortal reports "admin". An empty argument resolves to the stored key, a
  // non-empty argument is returned as given, and a null pointer yields "admin".
  ActivePortal active;
  EXPECT_EQ(active.get(), "admin");
  EXPECT_EQ(resolve_portal_key("", &active), "admin");
  active.set("delivery");
  EXPECT_EQ(resolve_portal_key("", &active), "delivery");
  EXPECT_EQ(resolve_portal_key("pay", &active), "pay");
  active.set("xyz");  // stored verbatim, resolves to Store Admin in lookups
  EXPECT_EQ(active.get(), "xyz");
  EXPECT_EQ(view_label_for_key(resolve_portal_key("", &active)), "admin_view");
  EXPECT_EQ(resolve_portal_key("", nullptr), "admin");
}

}  // namespace
}  // namespace tavro
