/*
 * Checks which part of the shelf a point belongs to when parts overlap. standardScene turns layout
 * frames into lists of parts in shelf coordinates, with y growing upward; the tests then add, move
 * or hide parts and compare the answer, a target plus an index into that part's list.
 */
#include "app/shelf/ShelfHitTest.h"

#include "app/shelf/ShelfViewLayout.h"

#include <gtest/gtest.h>

using namespace trovane;
using Target = ShelfHitTest::Target;

namespace {

// The standard shelf with two chips and two list rows that reach into the bottom-left corner of
// the file area, as the view describes itself.
ShelfHitTest::Scene standardScene() {
  const auto layout = ShelfViewLayout::make({500, 620, 2, 2, 15});
  ShelfHitTest::Scene scene;
  scene.bounds = {0, 0, 500, 620};
  // The light frames are relative to their group, so its origin is added to bring them into shelf
  // coordinates.
  const ShelfRect lights = layout.trafficLights;
  for (const ShelfRect& light : {layout.closeLight, layout.minimizeLight, layout.zoomLight}) {
    scene.headerControls.push_back({{lights.x + light.x, lights.y + light.y, light.width, light.height}});
  }
  // Push order fixes the index in the answers: the lights take 0 to 2, so the clear button is 3
  // and the operation control 6.
  for (const ShelfRect& control :
       {layout.clearFilesButton, layout.undoClearButton, layout.selectFilesButton, layout.operationControl}) {
    scene.headerControls.push_back({control});
  }
  scene.clipboardStrip = {layout.clipboardStrip};
  for (int i = 0; i < 2; ++i) {
    // The result is dereferenced unchecked, so i must be a chip the layout has a frame for.
    const ShelfRect chip = *layout.chipFrame(i);
    scene.chips.push_back({{layout.clipboardStrip.x + chip.x, layout.clipboardStrip.y + chip.y, chip.width, chip.height}});
  }
  scene.fileArea = {layout.fileArea};
  scene.rows.push_back({{22, 480, 456, 36}});
  scene.rows.push_back({{22, 292, 456, 36}});
  return scene;
}

TEST(ShelfHitTestTest, TargetsInThePartsOrder) {
  auto scene = standardScene();
  // A header control placed into the top-right corner square still wins over the corner.
  scene.headerControls.push_back({{480, 600, 20, 20}});
  // A chip reaching into the bottom-right corner wins over it.
  scene.chips.push_back({{460, 14, 40, 20}});
  scene.clipboardStrip.frame.width = 480;
  struct Case {
    const char* name;
    ShelfPoint point;
    ShelfHitTest::Answer expected;
  };
  // The control and chip added above come last in their lists, hence 7 and 2. The right edge is
  // exclusive: x 500 on a shelf 500 wide gives the empty answer.
  const Case cases[] = {
      {"close light", {20, 590}, {Target::headerControl, 0}},
      {"minimize light", {45, 590}, {Target::headerControl, 1}},
      {"zoom light", {60, 590}, {Target::headerControl, 2}},
      {"clear button", {470, 590}, {Target::headerControl, 3}},
      {"operation control", {250, 590}, {Target::headerControl, 6}},
      {"control in a corner", {490, 610}, {Target::headerControl, 7}},
      {"top-left corner", {5, 610}, {Target::resizeCorner}},
      {"first chip", {100, 200}, {Target::clipboardChip, 0}},
      {"second chip", {100, 150}, {Target::clipboardChip, 1}},
      {"chip in a corner", {490, 20}, {Target::clipboardChip, 2}},
      {"empty strip", {100, 30}, {Target::shelf}},
      {"empty strip in a corner", {22, 16}, {Target::resizeCorner}},
      {"first row", {200, 500}, {Target::fileRow, 0}},
      {"second row", {200, 300}, {Target::fileRow, 1}},
      {"file area between rows", {200, 400}, {Target::fileArea}},
      {"header band", {300, 560}, {Target::shelf}},
      {"files label", {30, 535}, {Target::shelf}},
      {"divider", {250, 266}, {Target::shelf}},
      {"outside", {-1, 300}, {}},
      {"right edge is outside", {500, 300}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShelfHitTest::answer(scene, c.point), c.expected);
  }
}

TEST(ShelfHitTestTest, ACornerWinsOverARowAndAHiddenRowLetsTheAreaAnswer) {
  auto scene = standardScene();
  // A narrow shelf: the bottom-left corner square lies over the second row.
  scene.bounds = {0, 0, 500, 330};
  scene.headerControls.clear();
  scene.clipboardStrip.hidden = true;
  scene.fileArea = {{0, 0, 500, 330}};
  // Both rows have the same frame, so only their order decides: the later one, index 1, is on top.
  scene.rows = {{{0, 0, 500, 36}}, {{0, 0, 500, 36}}};
  EXPECT_EQ(ShelfHitTest::answer(scene, {5, 5}), ShelfHitTest::Answer{Target::resizeCorner});
  EXPECT_EQ(ShelfHitTest::answer(scene, {200, 5}), (ShelfHitTest::Answer{Target::fileRow, 1})) << "the top-most row";
  // Row 0 is still visible at this point, yet the file area answers.
  scene.rows[1].hidden = true;
  EXPECT_EQ(ShelfHitTest::answer(scene, {200, 5}), ShelfHitTest::Answer{Target::fileArea}) << "no row below is tried";
  // The scroller lies inside the file area and wins there; y 100 is clear of the rows, which end
  // at 36.
  scene.fileScroller = ShelfHitTest::Part{{485, 0, 15, 330}};
  EXPECT_EQ(ShelfHitTest::answer(scene, {490, 100}), ShelfHitTest::Answer{Target::fileScroller});
  scene.hidden = true;
  EXPECT_EQ(ShelfHitTest::answer(scene, {200, 100}), ShelfHitTest::Answer{});
}

}  // namespace
