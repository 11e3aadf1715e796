/*
 * Checks the pure geometry of the shelf: rectangle tests, the grid or list arrangement of files,
 * the clipboard strip, the rows and the two-row tile grid. Most cases are tables of inputs and
 * exact results, and the same odd inputs return throughout: zero or negative counts, and widths or
 * heights that are NaN, infinite or huge. Coordinates grow upwards, so the first item of a layout
 * has the largest y and the last one ends at the bottom. The constants of the design system are
 * only compared with each other.
 */
#include "core/policy/layout/ShelfClipboardStripLayout.h"
#include "core/policy/layout/ShelfFileArrangement.h"
#include "core/policy/layout/ShelfRowLayout.h"
#include "core/policy/layout/ShelfTileGridLayout.h"
#include "core/policy/layout/TrovaneShelfDesignSystem.h"
#include "foundation/ShelfRect.h"
#include "tests/core/policy/layout/ShelfGeometryPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace trovane {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One NaN or infinite component is enough to make the whole rectangle fail.
bool isFinite(const ShelfRect& rect) {
  return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height);
}

// The two predicates treat edges differently: a point on an edge is contained, while rectangles
// that merely share an edge do not intersect.
TEST(ShelfRectTest, ContainsWithEveryEdgeButIntersectsOnlyWithPositiveOverlap) {
  const ShelfRect rect{0, 0, 10, 10};
  EXPECT_EQ(rect.maxX(), 10);
  EXPECT_EQ(rect.midY(), 5);
  // The middle counts from the origin, not from zero: 2 + 6 / 2 = 5.
  EXPECT_EQ((ShelfRect{2, 4, 6, 8}.midX()), 5);

  const struct {
    ShelfPoint point;
    bool inside;
  } points[] = {{{10, 10}, true}, {{0, 0}, true}, {{10, 0}, true}, {{5, 5}, true},
                {{10.01, 5}, false}, {{-0.01, 5}, false}, {{5, 10.5}, false}};
  for (const auto& c : points) EXPECT_EQ(rect.contains(c.point), c.inside) << c.point.x << ", " << c.point.y;

  // {10, 0, 5, 5} starts exactly at the right edge and overlaps nothing. {-5, 9.9, 5.1, 1} reaches
  // x = 0.1 and starts 0.1 below the top, so a 0.1 by 0.1 overlap already counts.
  const struct {
    ShelfRect other;
    bool intersects;
  } rects[] = {{{10, 0, 5, 5}, false},  {{9.5, 0, 5, 5}, true},  {{0, 10, 5, 5}, false},
               {{-5, -5, 5, 5}, false}, {{2, 2, 3, 3}, true},    {{-5, -5, 30, 30}, true},
               {{20, 20, 5, 5}, false}, {{-5, 9.9, 5.1, 1}, true}};
  for (const auto& c : rects) {
    EXPECT_EQ(rect.intersects(c.other), c.intersects) << ::testing::PrintToString(c.other);
    // Intersection must give the same answer from either side.
    EXPECT_EQ(c.other.intersects(rect), c.intersects) << ::testing::PrintToString(c.other);
  }
}

TEST(ShelfFileArrangementTest, ContentHeightsOfGridAndList) {
  // A grid row is 112 high with 8 between rows and two files per row: 5 files need 3 rows, 3 * 112
  // + 2 * 8 = 352. A list row is 36 with 2 between rows: 5 * 36 + 4 * 2 = 188. Zero and negative
  // counts have no height, not even a negative gap.
  const struct {
    int files;
    double grid;
    double list;
  } cases[] = {{0, 0, 0}, {-3, 0, 0}, {1, 112, 36}, {2, 112, 74}, {3, 232, 112}, {5, 352, 188}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShelfFileArrangement::gridContentHeight(c.files), c.grid) << c.files;
    EXPECT_EQ(ShelfFileArrangement::listContentHeight(c.files), c.list) << c.files;
    EXPECT_EQ(ShelfFileArrangement(ShelfFileArrangement::grid).contentHeight(c.files), c.grid) << c.files;
    EXPECT_EQ(ShelfFileArrangement(ShelfFileArrangement::list).contentHeight(c.files), c.list) << c.files;
  }
  // The largest count neither overflows nor loses its last row.
  const double maxCount = std::numeric_limits<int>::max();
  // The count is odd, so the last grid row holds a single file and the row count rounds up. Adding
  // 1 to it or multiplying it by the row pitch as an int would overflow, so the expected values
  // are computed in double.
  EXPECT_EQ(ShelfFileArrangement::gridContentHeight(std::numeric_limits<int>::max()),
            std::ceil(maxCount / 2) * 120 - 8);
  EXPECT_EQ(ShelfFileArrangement::listContentHeight(std::numeric_limits<int>::max()), maxCount * 38 - 2);
}

TEST(ShelfFileArrangementTest, TheGridStaysWhileItFitsWithHalfAPointOfTolerance) {
  // Five files need 352 as a grid, so a viewport of 351.5 still keeps the grid and 351.4 switches
  // to the list. An empty shelf needs 0 and fits a viewport of 0, but not one of -10. NaN selects
  // the list.
  const struct {
    int files;
    double viewport;
    ShelfFileArrangement expected;
  } cases[] = {
      {5, 351.5, ShelfFileArrangement::grid}, {5, 351.4, ShelfFileArrangement::list},
      {5, 400, ShelfFileArrangement::grid},   {1, 111.5, ShelfFileArrangement::grid},
      {1, 111, ShelfFileArrangement::list},   {0, 0, ShelfFileArrangement::grid},
      {0, -10, ShelfFileArrangement::list},   {3, inf, ShelfFileArrangement::grid},
      {3, -inf, ShelfFileArrangement::list},  {3, nan, ShelfFileArrangement::list},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShelfFileArrangement::resolve(c.files, c.viewport), c.expected) << c.files << " in " << c.viewport;
  }
}

TEST(ShelfFileArrangementTest, FramesOfGridTilesAndListRowsFromTheTop) {
  const ShelfFileArrangement grid = ShelfFileArrangement::grid;
  const ShelfFileArrangement list = ShelfFileArrangement::list;
  // Two columns share the width less a gap of 12: (500 - 12) / 2 = 244, which puts the second
  // column at 244 + 12 = 256. Rows are measured down from contentHeight: index 2 is in the second
  // row, at 232 - 112 - 120 = 0. A list row moves down by 38 per index, so index 1 of 112 lies at
  // 112 - 36 - 38 = 38.
  const struct {
    ShelfFileArrangement arrangement;
    int index;
    double width;
    double contentHeight;
    ShelfRect expected;
  } cases[] = {
      {grid, 0, 500, 232, {0, 120, 244, 112}},
      {grid, 1, 500, 232, {256, 120, 244, 112}},
      {grid, 2, 500, 232, {0, 0, 244, 112}},
      {grid, 3, 500, 352, {256, 120, 244, 112}},
      {grid, 1, 10, 112, {12, 0, 0, 112}},  // narrower than the column gap: tiles 0 wide
      {list, 0, 300, 112, {0, 76, 300, 36}},
      {list, 1, 300, 112, {0, 38, 300, 36}},
      {list, 2, 300, 112, {0, 0, 300, 36}},
      // Sizes that are not finite lay out as 0.
      {grid, 1, nan, 232, {12, 120, 0, 112}},
      {grid, 1, inf, 232, {12, 120, 0, 112}},
      {grid, 0, 500, nan, {0, -112, 244, 112}},
      {list, 1, inf, 112, {0, 38, 0, 36}},
      {list, 0, 300, -inf, {0, -36, 300, 36}},
  };
  for (const auto& c : cases) {
    const auto frame = c.arrangement.frame(c.index, c.width, c.contentHeight);
    EXPECT_EQ(frame, c.expected) << (c.arrangement == grid ? "grid " : "list ") << c.index << " width " << c.width
                                 << " content " << c.contentHeight;
  }
}

// Chips are 40 high and stacked without gaps, so three make 120 and the first starts at 80.
TEST(ShelfClipboardStripLayoutTest, OneColumnOfChipsFirstOnTop) {
  const ShelfClipboardStripLayout strip(300, 3);
  EXPECT_EQ(strip.stripHeight, 120);
  EXPECT_EQ(strip.chipFrames, (std::vector<ShelfRect>{{0, 80, 300, 40}, {0, 40, 300, 40}, {0, 0, 300, 40}}));
  EXPECT_EQ(ShelfClipboardStripLayout::stripHeightFor(300, 3), 120);

  // An unusable width only makes the chips 0 wide; their heights and positions stay as they would
  // be for a good width.
  for (const double width : {-5.0, nan, inf, -inf}) {
    const ShelfClipboardStripLayout odd(width, 2);
    EXPECT_EQ(odd.chipFrames, (std::vector<ShelfRect>{{0, 40, 0, 40}, {0, 0, 0, 40}})) << width;
  }
  // No chips, or a negative count, equals a default-constructed strip, so callers need no special
  // case for an empty one.
  for (const int none : {0, -2}) {
    EXPECT_EQ(ShelfClipboardStripLayout(300, none), ShelfClipboardStripLayout()) << none;
    EXPECT_EQ(ShelfClipboardStripLayout::stripHeightFor(300, none), 0) << none;
    EXPECT_EQ(ShelfClipboardStripLayout::preferredContentWidth(none), 0) << none;
  }
  EXPECT_EQ(ShelfClipboardStripLayout::preferredContentWidth(1), 280);
  EXPECT_EQ(ShelfClipboardStripLayout::columns(2000), 1);
}

TEST(ShelfRowLayoutTest, RowsFillAtLeastTheContainerFromTheTop) {
  // Rows are 56 high and hang from the larger of the container height and the content height.
  // Three rows need 168, more than 100, so the first lies at 168 - 56 = 112; two rows in 200 start
  // at 200 - 56 = 144. With a NaN height the content height alone decides, and a negative width
  // becomes 0.
  const struct {
    double width;
    double height;
    int rows;
    std::vector<ShelfRect> expected;
  } cases[] = {
      {80, 100, 3, {{0, 112, 80, 56}, {0, 56, 80, 56}, {0, 0, 80, 56}}},  // content taller: top 168
      {80, 200, 2, {{0, 144, 80, 56}, {0, 88, 80, 56}}},                 // container taller
      {-4, nan, 1, {{0, 0, 0, 56}}},
      {80, 100, 0, {}},
      {80, 100, -1, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShelfRowLayout(c.width, c.height, c.rows).rowFrames, c.expected) << c.rows << " in " << c.height;
  }
  EXPECT_EQ(ShelfRowLayout::contentHeight(3), 168);
  EXPECT_EQ(ShelfRowLayout::contentHeight(-1), 0);
}

TEST(ShelfTileGridLayoutTest, ColumnsFollowTheWidthAndOddWidthsGiveOne) {
  // Tiles are 50 wide with 7 between them, so n columns need 57 * n - 7: three need 164, and 163.9
  // leaves only two. The result never drops below 1 here, even for a width of 49, and 1e300 also
  // gives 1, as its quotient would not fit an int.
  const struct {
    double width;
    int columns;
  } cases[] = {{120, 2},  {164, 3},  {163.9, 2}, {49, 1},   {0, 1},   {-100, 1},
               {nan, 1},  {inf, 1},  {-inf, 1},  {1e300, 1}, {57.0 * 1000 - 7, 1000}};
  for (const auto& c : cases) EXPECT_EQ(ShelfTileGridLayout::columns(c.width), c.columns) << c.width;
}

TEST(ShelfTileGridLayoutTest, TwoRowsWithAnOverflowTileInTheLastSlot) {
  // Two columns by two rows give four slots. Five files do not fit, so the last slot becomes the
  // overflow tile, three files stay visible and the other two are counted. The height is 2 * 70 +
  // 7 = 147.
  const ShelfTileGridLayout five(120, 5);
  EXPECT_EQ(five.tileFrames, (std::vector<ShelfRect>{{0, 77, 50, 70}, {57, 77, 50, 70}, {0, 0, 50, 70}}));
  EXPECT_EQ(five.overflowFrame, (ShelfRect{57, 0, 50, 70}));
  EXPECT_EQ(five.overflowCount, 2);
  EXPECT_EQ(five.gridHeight, 147);
  EXPECT_EQ(ShelfTileGridLayout::maxVisibleTileCount(120, 5), 3);

  // Exactly as many files as slots: the last slot shows a file and no overflow tile appears.
  const ShelfTileGridLayout four(120, 4);
  EXPECT_EQ(four.tileFrames.size(), 4u);
  EXPECT_EQ(four.tileFrames.back(), (ShelfRect{57, 0, 50, 70}));
  EXPECT_FALSE(four.overflowFrame);
  EXPECT_EQ(four.overflowCount, 0);

  // A single file uses one row, so the grid is 70 high and its tile starts at 0 instead of 77.
  const ShelfTileGridLayout one(120, 1);
  EXPECT_EQ(one.tileFrames, std::vector<ShelfRect>{(ShelfRect{0, 0, 50, 70})});
  EXPECT_EQ(one.gridHeight, 70);

  for (const int none : {0, -3}) {
    EXPECT_EQ(ShelfTileGridLayout(120, none), ShelfTileGridLayout()) << none;
    EXPECT_EQ(ShelfTileGridLayout::maxVisibleTileCount(120, none), 0) << none;
  }

  // A width that cannot be laid out gives one column of two slots.
  for (const double width : {nan, inf, 1e300}) {
    // Of three files, one takes the upper slot and the overflow tile in the lower slot stands for
    // the other two.
    const ShelfTileGridLayout odd(width, 3);
    EXPECT_EQ(odd.tileFrames, std::vector<ShelfRect>{(ShelfRect{0, 77, 50, 70})}) << width;
    EXPECT_EQ(odd.overflowFrame, (ShelfRect{0, 0, 50, 70})) << width;
    EXPECT_EQ(odd.overflowCount, 2) << width;
    for (const auto& frame : odd.tileFrames) EXPECT_TRUE(isFinite(frame));
  }
}

TEST(TrovaneShelfDesignSystemTest, TheReferenceAndTheWindowSizesAreConsistent) {
  using DS = TrovaneShelfDesignSystem;
  // The reference frame is the shelf at its points size, inside the reference canvas.
  EXPECT_EQ(DS::Reference::shelfFramePixels.width / DS::Reference::pixelsPerPoint, 350);
  EXPECT_EQ(DS::Reference::shelfFramePixels.height / DS::Reference::pixelsPerPoint, 749);
  // Touching the edge of the canvas is allowed, going beyond it is not.
  EXPECT_LE(DS::Reference::shelfFramePixels.maxX(), DS::Reference::canvasPixels.width);
  EXPECT_LE(DS::Reference::shelfFramePixels.maxY(), DS::Reference::canvasPixels.height);

  EXPECT_LT(DS::Window::compactWidth, DS::Window::expandedWidth);
  EXPECT_LT(DS::Window::minimumHeight, DS::Window::maximumHeight);
}

}  // namespace
}  // namespace trovane
