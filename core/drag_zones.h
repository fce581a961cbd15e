// Where a left mouse-down in the header band moves the window: the free
// parts of the header bar between its buttons and tabs.
#pragma once

namespace tavro {

// x and y_from_top in window coordinates, y measured down from the top edge;
// the band is the top 48 points, its lower edge included.
bool in_drag_zone(double x, double y_from_top, double window_width);

}  // namespace tavro
