// Geometry of the portal views under the 48-point header strip.
#pragma once
#include <optional>

namespace tavro {

inline constexpr double kHeaderHeight = 48.0;
inline constexpr double kMinPortalHeight = 100.0;

struct PhysicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const LogicalRect&) const = default;
};

// Physical pixels divided by the scale; the header strip stays clear, and a
// view is never shorter than kMinPortalHeight even if it then overhangs.
LogicalRect portal_view_rect(PhysicalSize inner, double scale);

}  // namespace tavro
