/*
 * Checks that a point in shelf coordinates is matched to the front-most listed window that
 * contains it.
 */
#include "app/shelf/DestinationProbe.h"

#include <gtest/gtest.h>

using namespace trovane;

namespace {

TEST(DestinationProbeTest, TheFrontMostWindowUnderThePointerDecidesAndOurOwnNeverCounts) {
  // A primary screen 900 high: window-system y 100 is shelf y 800.
  const ScreenCoordinates coordinates(WindowSystemRect{0, 0, 1440, 900});
  const std::vector<ListedWindow> windows{
      {"Trovane", {0, 0, 500, 620}},
      {"Gedit", {100, 100, 300, 200}},
      {"Finder", {0, 0, 1440, 900}},
  };
  // Shelf y 750 is window-system y 900 - 750 = 150, which lies inside Gedit's rows 100 to 300.
  EXPECT_EQ(DestinationProbe::classify({150, 750}, windows, coordinates), DropDestination::application("Gedit"));
  EXPECT_EQ(DestinationProbe::classify({450, 750}, windows, coordinates), DropDestination::finder())
      << "our own panel is passed over";
  EXPECT_EQ(DestinationProbe::classify({150, 750}, {}, coordinates), DropDestination::none());
}

}  // namespace
