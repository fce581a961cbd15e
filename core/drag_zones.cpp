#include "core/drag_zones.h"

#include <algorithm>

#include "core/layout.h"

namespace tavro {

bool in_drag_zone(double x, double y_from_top, double window_width) {
  if (y_from_top > kHeaderHeight) return false;
  const double half = window_width / 2;
  // Left of the tabs, after the window buttons and the logo.
  if (x >= 78 && x < half - 225) return true;
  // Right of the tabs, before the header's own buttons.
  if (x > half + 225 && x < std::max(window_width - 280, half + 245)) return true;
  // The last points at the right edge.
  return x > window_width - 10;
}

}  // namespace tavro
