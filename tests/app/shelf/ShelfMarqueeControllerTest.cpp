/*
 * Drives a marquee through begin, drag and end, and checks the selection it produces. The fixture
 * stands in for the view: its callbacks supply tiles and the current selection and store each
 * selection the controller applies.
 */
#include "app/shelf/ShelfMarqueeController.h"

#include <gtest/gtest.h>

using namespace trovane;

namespace {

// The callbacks capture this, so a fixture must stay where it was built and not be copied.
struct MarqueeFixture {
  MarqueeFixture() {
    marquee.tileTargets = [this] { return tiles; };
    marquee.currentSelection = [this] { return selection; };
    marquee.applySelection = [this](const ShelfSelection& next) {
      selection = next;
      ++applied;
    };
  }
  Uuid a = Uuid::random();
  Uuid b = Uuid::random();
  Uuid c = Uuid::random();
  // Three rows stacked downward.
  std::vector<ShelfMarqueeSelection::Tile> tiles{{a, {0, 200, 100, 36}}, {b, {0, 160, 100, 36}}, {c, {0, 120, 100, 36}}};
  ShelfSelection selection;
  int applied = 0;
  ShelfMarqueeController marquee;
};

TEST(ShelfMarqueeControllerTest, APlainBandSelectsExactlyWhatItOverlaps) {
  MarqueeFixture f;
  f.selection = ShelfSelection({f.c});
  f.marquee.begin({50, 230}, false);
  EXPECT_TRUE(f.selection.isEmpty()) << "a plain press clears at once";
  EXPECT_EQ(f.marquee.visibleRect(), std::nullopt);

  // The band spans y 170 to 230, reaching a (200 to 236) and b (160 to 196) but not c, which ends
  // at 156.
  f.marquee.drag({60, 170});
  EXPECT_EQ(f.selection.selectedIDs, (std::set<Uuid>{f.a, f.b}));
  EXPECT_EQ(f.marquee.visibleRect(), (ShelfRect{50, 170, 10, 60}));
  f.marquee.drag({60, 210});
  EXPECT_EQ(f.selection.selectedIDs, std::set<Uuid>{f.a}) << "rows drop out as the band shrinks";

  f.marquee.end();
  EXPECT_FALSE(f.marquee.isRunning());
  EXPECT_EQ(f.marquee.visibleRect(), std::nullopt);
  EXPECT_EQ(f.selection.selectedIDs, std::set<Uuid>{f.a}) << "the selection stays";
  // With a band still running from (50, 230), this drag would reach all three rows.
  f.marquee.drag({0, 0});
  EXPECT_EQ(f.selection.selectedIDs, std::set<Uuid>{f.a}) << "no band, no change";
}

TEST(ShelfMarqueeControllerTest, AnExtendingBandOnlyAdds) {
  MarqueeFixture f;
  f.selection = ShelfSelection({f.c});
  f.marquee.begin({50, 230}, true);
  EXPECT_EQ(f.marquee.baseSelection(), ShelfSelection({f.c}));
  f.marquee.drag({60, 170});
  EXPECT_EQ(f.selection.selectedIDs, (std::set<Uuid>{f.a, f.b, f.c}));
  // The start point lies inside row a, yet a band without size does not select it.
  f.marquee.drag({50, 230});
  EXPECT_EQ(f.selection.selectedIDs, std::set<Uuid>{f.c}) << "a band of no size gives the base";
}

}  // namespace
