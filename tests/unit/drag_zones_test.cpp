#include <gtest/gtest.h>

#include "core/drag_zones.h"

namespace tavro {
namespace {

TEST(DragZones, FreePartsOfTheHeaderBand) {
  struct Case {
    double x;
    double y_from_top;
    double width;
    bool want;
  };
  const Case cases[] = {
      // Width 1200: zone 1 is [78, 375), zone 2 is (825, 920), zone 3 is (1190, ...).
      {100, 10, 1200, true},
      {600, 10, 1200, false},
      {900, 10, 1200, true},
      {1000, 10, 1200, false},
      {1195, 10, 1200, true},
      {50, 10, 1200, false},
      {77.5, 10, 1200, false},
      {78, 10, 1200, true},
      {375, 10, 1200, false},
      {825, 10, 1200, false},
      {825.5, 10, 1200, true},
      {920, 10, 1200, false},
      {1190, 10, 1200, false},
      // The band's lower edge belongs to it; below it nothing drags.
      {100, 0, 1200, true},
      {100, 48, 1200, true},
      {100, 48.5, 1200, false},
      {100, 60, 1200, false},
      {900, 60, 1200, false},
      {1195, 60, 1200, false},
      // Width 700: zone 1 is [78, 125), zone 2 is (575, 595), zone 3 is (690, ...).
      {78, 10, 700, true},
      {124.9, 10, 700, true},
      {125, 10, 700, false},
      {575, 10, 700, false},
      {580, 10, 700, true},
      {595, 10, 700, false},
      {690, 10, 700, false},
      {695, 10, 700, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in_drag_zone(c.x, c.y_from_top, c.width), c.want) << "x=" << c.x << " y=" << c.y_from_top
                                                                 << " w=" << c.width;
  }
}

}  // namespace
}  // namespace tavro
