/*
 * Pins the frames that the layout computes from the view's width and height, the number of files
 * and clipboard items, and the scroller's width, and then the offsets chosen for scrolling.
 * Rectangles are x, y, width and height with y growing upwards, so the header has the largest y
 * values and a scroll offset of 0 shows a document's bottom. No widget is created; the tests work
 * on plain numbers.
 */
#include "app/shelf/ShelfViewLayout.h"

#include <gtest/gtest.h>

using namespace trovane;

namespace {

TEST(ShelfViewLayoutTest, TheStandardViewLaysOutAsTheFrameTable) {
  const auto layout = ShelfViewLayout::make({500, 620, 0, 0, 15});
  struct Case {
    const char* piece;
    ShelfRect actual;
    ShelfRect expected;
  };
  // The zoom light's frame is relative to the traffic lights' group, not to the view: 40 + 12
  // reaches the group's width of 52.
  const Case cases[] = {
      {"traffic lights", layout.trafficLights, {18, 586, 52, 12}},
      {"zoom light", layout.zoomLight, {40, 0, 12, 12}},
      {"operation control", layout.operationControl, {157, 575, 186, 36}},
      {"select", layout.selectFilesButton, {378, 578, 28, 28}},
      {"undo", layout.undoClearButton, {418, 578, 28, 28}},
      {"clear", layout.clearFilesButton, {458, 578, 28, 28}},
      {"files label", layout.filesHeaderLabel, {24, 529, 34.463, 23}},
      {"file area", layout.fileArea, {22, 292, 456, 232}},
      {"empty illustration", layout.emptyHint, {160, 298, 180, 220}},
      {"divider", layout.sectionDivider, {8, 266, 484, 1}},
      {"clipboard label", layout.clipboardHeaderLabel, {24, 237, 72.017, 23}},
      {"clipboard strip", layout.clipboardStrip, {20, 14, 460, 216}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST(ShelfViewLayoutTest, OnlyTheFileAreaGrowsAndALowerViewMovesItDown) {
  // The view is 120 points taller than the standard 620, and the file area takes all of it: 232 +
  // 120 = 352. Everything below keeps its place.
  const auto tall = ShelfViewLayout::make({500, 740, 0, 0, 15});
  EXPECT_EQ(tall.fileArea, (ShelfRect{22, 292, 456, 352}));
  EXPECT_EQ(tall.sectionDivider, (ShelfRect{8, 266, 484, 1}));
  EXPECT_EQ(tall.clipboardStrip, (ShelfRect{20, 14, 460, 216}));

  // At 60 points below the standard height the file area keeps its 232 points and moves down from
  // 292 to 232, while the clipboard strip gives up the 60: 216 - 60 = 156.
  const auto low = ShelfViewLayout::make({500, 560, 0, 0, 15});
  EXPECT_EQ(low.fileArea, (ShelfRect{22, 232, 456, 232}));
  EXPECT_EQ(low.clipboardStrip.height, 156);
}

TEST(ShelfViewLayoutTest, TheFileAreaWidensByTheScrollerOnlyWhenItScrolls) {
  // Four tiles fit 232 points as a grid; five turn into a list of 186 points; 20 rows scroll.
  EXPECT_EQ(ShelfViewLayout::make({500, 620, 4, 0, 15}).fileArrangement, ShelfFileArrangement::grid);
  const auto five = ShelfViewLayout::make({500, 620, 5, 0, 15});
  EXPECT_EQ(five.fileArrangement, ShelfFileArrangement::list);
  EXPECT_EQ(five.fileScrollerWidth, 0);
  const auto full = ShelfViewLayout::make({500, 620, 20, 0, 15});
  EXPECT_EQ(full.fileScrollerWidth, 15);
  // 456 + 15: the scroller is added beside the rows instead of narrowing them.
  EXPECT_EQ(full.fileArea.width, 471);
  EXPECT_EQ(full.fileDocumentHeight(232), full.fileContentHeight);
}

TEST(ShelfViewLayoutTest, ClipboardChipsSitAtTheTopAndNarrowForTheScroller) {
  const auto five = ShelfViewLayout::make({500, 620, 0, 5, 15});
  // Chips are 40 points apart, counted from the top: 216 - 40 = 176 for the first and 176 - 4 * 40
  // = 16 for the fifth. An index past the last chip gives no frame.
  EXPECT_EQ(five.chipFrame(0), (ShelfRect{0, 176, 460, 40}));
  EXPECT_EQ(five.chipFrame(4), (ShelfRect{0, 16, 460, 40}));
  EXPECT_EQ(five.chipFrame(5), std::nullopt);
  // Six chips need 240 points and the strip shows 216, so it scrolls: the width drops to 460 - 15
  // = 445 and the first chip sits at 240 - 40 = 200.
  const auto six = ShelfViewLayout::make({500, 620, 0, 6, 15});
  EXPECT_EQ(six.chipWidth, 445);
  EXPECT_EQ(six.clipboardDocumentHeight, 240);
  EXPECT_EQ(six.chipFrame(0), (ShelfRect{0, 200, 445, 40}));
}

TEST(ShelfViewLayoutTest, ScrollTargets) {
  // A document of 500 in a clip of 232: the top is at 268.
  EXPECT_EQ(ShelfViewLayout::fileScrollTarget(500, 232, 10, true, std::nullopt), 268);
  EXPECT_EQ(ShelfViewLayout::fileScrollTarget(500, 232, 300, false, std::nullopt), 268);
  EXPECT_EQ(ShelfViewLayout::fileScrollTarget(500, 232, 40, false, std::nullopt), 40);
  EXPECT_EQ(ShelfViewLayout::fileScrollTarget(500, 232, 268, true, ShelfRect{0, 100, 10, 36}), 100);
  EXPECT_EQ(ShelfViewLayout::fileScrollTarget(500, 232, 0, false, ShelfRect{0, 400, 10, 36}), 268);
  // A strip of 6 chips in 216 points shows its top (the newest) when asked, else keeps its place.
  EXPECT_EQ(ShelfViewLayout::clipboardScrollTarget(240, 216, 0, true), 24);
  // A document shorter than its clip has nowhere to scroll, so the old offset of 24 falls back to
  // 0.
  EXPECT_EQ(ShelfViewLayout::clipboardScrollTarget(200, 216, 24, false), 0);
}

}  // namespace
