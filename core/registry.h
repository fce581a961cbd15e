// The three portals: key, view label, home path and display texts.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace tavro {

struct Portal {
  std::string_view key;
  std::string_view view_label;
  std::string_view home_path;
  std::string_view tab_label;
  std::string_view menu_label;
};

inline constexpr std::string_view kMainLabel = "main";

// Fixed order: creation, layout and every visit of all portal views follow it.
inline constexpr std::array<Portal, 3> kPortals{{
    {"admin", "admin_view", "/shop-admin.html", "Store Admin", "\xF0\x9F\x91\x91 Shop Admin & Analytics"},
    {"delivery", "delivery_view", "/index.html", "Delivery Hub", "\xF0\x9F\x9A\x9A Order & Delivery Desk"},
    {"pay", "pay_view", "/pay/", "Quick Pay", "\xF0\x9F\x92\xB3 Quick Pay Hub"},
}};

// "pay" and "delivery" name their portals; every other text, the empty one
// and other letter cases included, names Store Admin.
const Portal& portal_for_key(std::string_view key);
std::string_view view_label_for_key(std::string_view key);
std::string home_url_for_key(std::string_view origin, std::string_view key);

}  // namespace tavro
