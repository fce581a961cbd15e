/*
 * Turns the window's inner physical size into the portal view rectangle below the header; a
 * non-positive or NaN scale counts as 1.
 */
#include "core/layout.h"

#include <algorithm>

namespace tavro {

LogicalRect portal_view_rect(PhysicalSize inner, double scale) {
  if (!(scale > 0)) scale = 1.0;
  const double width = inner.width / scale;
  const double height = std::max(inner.height / scale - kHeaderHeight, kMinPortalHeight);
  return {0.0, kHeaderHeight, width, height};
}

}  // namespace tavro
