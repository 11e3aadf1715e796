/*
 * Checks where the shelf window appears and how it then behaves: its placement from the summon
 * source, the pointer, a remembered frame and the screens; the summon motion; the auto-hide
 * tokens; resizing from a corner; and the reset once the shelf is empty. Expected frames are
 * written out by hand in coordinates that grow upwards, so a window below a point has a smaller y.
 * Apart from the auto-hide gate, whose answers depend on the order of calls, the tested functions
 * are given everything they need as arguments.
 */
#include "core/policy/layout/ShelfAutoHideGate.h"
#include "core/policy/layout/ShelfLayoutResetPolicy.h"
#include "core/policy/layout/ShelfManualResize.h"
#include "core/policy/layout/ShelfResizeCorner.h"
#include "core/policy/layout/ShelfSummonMotion.h"
#include "core/policy/layout/ShelfWindowPlacement.h"
#include "tests/core/policy/layout/ShelfGeometryPrinting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace trovane {
namespace {

// The two screens meet at x = 1440, which the cases about shared edges and split overlaps rely on.
const ShelfRect laptop{0, 0, 1440, 875};
const ShelfRect external{1440, 0, 1920, 1055};
const ShelfSize preferred{500, 620};

TEST(ShelfWindowPlacementTest, PlacesNearThePointOrReusesTheRememberedFrame) {
  const auto menu = ShelfSummonSource::menu;
  const auto hotKey = ShelfSummonSource::hotKey;
  const auto shake = ShelfSummonSource::shake;
  // A fresh frame is centred on the point with its top 20 below it: 720 - 250 = 470 and 800 - 20 -
  // 620 = 160. If that would come closer than 12 to the bottom, it goes 20 above the point instead
  // and is then clamped: 300 + 20 = 320 becomes 875 - 620 - 12 = 243. A remembered size is raised
  // to the preferred one side by side, so 520 by 600 becomes 520 by 620.
  const struct {
    const char* name;
    ShelfSummonSource source;
    ShelfPoint point;
    std::optional<ShelfRect> remembered;
    std::vector<ShelfRect> screens;
    ShelfRect frame;
    std::optional<ShelfRect> visibleFrame;
  } cases[] = {
      {"below the point", shake, {720, 800}, std::nullopt, {laptop}, {470, 160, 500, 620}, laptop},
      {"above the point, then clamped", shake, {720, 300}, std::nullopt, {laptop}, {470, 243, 500, 620}, laptop},
      {"clamped 12 inside the left edge", shake, {10, 800}, std::nullopt, {laptop}, {12, 160, 500, 620}, laptop},
      {"menu reuses the remembered origin", menu, {720, 800}, ShelfRect{100, 100, 520, 600}, {laptop},
       {100, 100, 520, 620}, laptop},
      {"hot key reuses the remembered origin", hotKey, {720, 800}, ShelfRect{100, 100, 520, 600}, {laptop},
       {100, 100, 520, 620}, laptop},
      {"remembered origin kept 12 inside", menu, {720, 800}, ShelfRect{-50, 600, 400, 700}, {laptop},
       {12, 163, 500, 700}, laptop},
      {"shake goes to the point with the remembered size", shake, {720, 800}, ShelfRect{100, 100, 520, 600}, {laptop},
       {460, 160, 520, 620}, laptop},
      {"remembered frame on a disconnected screen", menu, {720, 800}, ShelfRect{3000, 3000, 500, 620}, {laptop},
       {470, 160, 500, 620}, laptop},
      {"remembered frame only touching a screen", menu, {720, 800}, ShelfRect{1440, 100, 500, 620}, {laptop},
       {470, 160, 500, 620}, laptop},
      {"remembered frame on two screens: the larger overlap", menu, {0, 0}, ShelfRect{1200, 100, 520, 600},
       {laptop, external}, {1452, 100, 520, 620}, external},
      {"remembered frame on two screens: equal overlap keeps the first", menu, {0, 0}, ShelfRect{1180, 100, 520, 600},
       {laptop, external}, {908, 100, 520, 620}, laptop},
      {"point on the shared edge belongs to the right screen", shake, {1440, 500}, std::nullopt, {laptop, external},
       {1452, 423, 500, 620}, external},
      {"point just left of the shared edge", shake, {1439.5, 500}, std::nullopt, {laptop, external},
       {928, 243, 500, 620}, laptop},
      {"point on the top edge is outside that screen", shake, {720, 875}, std::nullopt, {laptop, {0, 875, 1440, 900}},
       {470, 895, 500, 620}, ShelfRect{0, 875, 1440, 900}},
      {"point off every screen: the nearest", shake, {5000, 500}, std::nullopt, {laptop, external},
       {2848, 423, 500, 620}, external},
      {"equally near screens: the first", shake, {1550, 50}, std::nullopt, {{0, 0, 1500, 900}, {1600, 0, 1500, 900}},
       {988, 70, 500, 620}, ShelfRect{0, 0, 1500, 900}},
      {"taller than the screen: bottom 12 above its bottom", shake, {500, 300}, std::nullopt, {{0, 0, 1000, 400}},
       {250, 12, 500, 620}, ShelfRect{0, 0, 1000, 400}},
      {"no screens: the point is the origin", shake, {5, 6}, std::nullopt, {}, {5, 6, 500, 620}, std::nullopt},
      {"no screens with a remembered frame", menu, {5, 6}, ShelfRect{100, 100, 520, 600}, {}, {5, 6, 520, 620},
       std::nullopt},
  };
  // Screen choice decides many rows. The frame from 1200 to 1720 covers 240 of the laptop and 280
  // of the external screen, so the external one wins and x is clamped to 1440 + 12 = 1452. From
  // 1180 to 1700 both get 260, and the first in the list is kept. A remembered frame that only
  // touches a screen counts as off it, and placement falls back to the point.
  for (const auto& c : cases) {
    const auto result = ShelfWindowPlacement::placement(c.source, c.point, preferred, c.remembered, c.screens);
    EXPECT_EQ(result.frame, c.frame) << c.name;
    // Without any screen there is no visible frame, so neither the margin nor the offset is
    // applied and the point itself becomes the origin.
    EXPECT_EQ(result.visibleFrame, c.visibleFrame) << c.name;
    // The shorter call must agree with the full placement for every case.
    EXPECT_EQ(ShelfWindowPlacement::frame(c.source, c.point, preferred, c.remembered, c.screens), c.frame) << c.name;
  }
}

TEST(ShelfWindowPlacementTest, OriginNearAPointUsesTheGivenMarginAndOffset) {
  // At y = 650 with an offset of 20 the window would start at 650 - 20 - 620 = 10. A margin of 12
  // rejects that and sends it above the point, where the clamp gives 243; a margin of 0 accepts
  // it.
  const struct {
    ShelfPoint point;
    double margin;
    double offset;
    ShelfPoint origin;
  } cases[] = {
      {{720, 800}, 12, 20, {470, 160}},
      {{720, 800}, 0, 0, {470, 180}},
      {{720, 650}, 12, 20, {470, 243}},  // 10 above the bottom is closer than 12: above the point
      {{720, 650}, 0, 20, {470, 10}},    // without a margin it stays below
      {{1430, 860}, 12, 20, {928, 220}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShelfWindowPlacement::origin(c.point, preferred, laptop, c.margin, c.offset), c.origin)
        << c.point.x << ", " << c.point.y << " margin " << c.margin;
  }
}

TEST(ShelfWindowPlacementTest, ClampsAnOriginInsideTheVisibleFrame) {
  const ShelfRect screen{100, 50, 1000, 800};
  // With a margin of 12 the origin may range from 112 to 1100 - 500 - 12 = 588 across, and from 62
  // to 850 - 620 - 12 = 218 up. When the size leaves no such range, the lower limit wins, so the
  // left and bottom edges stay in view.
  const struct {
    ShelfPoint origin;
    ShelfSize size;
    ShelfPoint clamped;
  } cases[] = {
      {{300, 200}, {500, 620}, {300, 200}},
      {{0, 0}, {500, 620}, {112, 62}},
      {{900, 700}, {500, 620}, {588, 218}},
      {{900, 700}, {2000, 900}, {112, 62}},  // larger than the room: left and bottom edges 12 inside
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShelfWindowPlacement::clamped(c.origin, c.size, screen, 12), c.clamped) << testing::PrintToString(c.origin);
  }
}

TEST(ShelfWindowPlacementTest, SummonSourcesReadOnlyTheirExactNames) {
  // Walking over all cases makes sure that a newly added source also survives the round trip
  // through its raw value.
  for (const auto source : allCases<ShelfSummonSource>()) {
    EXPECT_EQ(fromRawValue<ShelfSummonSource>(rawValue(source)), source);
  }
  EXPECT_EQ(rawValue(ShelfSummonSource::hotKey), "hotKey");
  // Matching is case-sensitive and has no fallback: "hotkey" and "Menu" give no source at all.
  for (const char* unknown : {"", "hotkey", "Menu", "drop"}) EXPECT_FALSE(fromRawValue<ShelfSummonSource>(unknown)) << unknown;
}

TEST(ShelfSummonMotionTest, RisesOnlyWhenMotionIsAllowedAndThePanelIsHidden) {
  // Either flag alone is enough to suppress the motion.
  EXPECT_EQ(ShelfSummonMotion::forSummon(false, false), ShelfSummonMotion::rise);
  EXPECT_EQ(ShelfSummonMotion::forSummon(true, false), ShelfSummonMotion::none);
  EXPECT_EQ(ShelfSummonMotion::forSummon(false, true), ShelfSummonMotion::none);
  EXPECT_EQ(ShelfSummonMotion::forSummon(true, true), ShelfSummonMotion::none);
  EXPECT_EQ(ShelfSummonMotion::rise, (ShelfSummonMotion{12, 0.22, true}));

  // A motion is animated only if it takes time and has something to show. With a duration of 0 the
  // distance and the fade do not count, and 0.22 with neither distance nor fade is not animated
  // either. Distance or fade alone is enough.
  const struct {
    ShelfSummonMotion motion;
    bool animated;
  } cases[] = {{ShelfSummonMotion::none, false}, {ShelfSummonMotion::rise, true}, {{0, 0.22, true}, true},
               {{12, 0.22, false}, true},         {{12, 0, true}, false},          {{0, 0.22, false}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.motion.isAnimated(), c.animated) << c.motion.riseDistance << " " << c.motion.duration << " "
                                                 << c.motion.fadesIn;
  }
}

TEST(ShelfAutoHideGateTest, OnlyTheLatestTokenRunsAndCancelWithdrawsIt) {
  // Each schedule hands out the next number and makes the earlier token stale, so a timer that
  // fires late can ask shouldRun and find that it has been replaced.
  ShelfAutoHideGate gate;
  const auto first = gate.schedule();
  const auto second = gate.schedule();
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  EXPECT_FALSE(gate.shouldRun(first));
  EXPECT_TRUE(gate.shouldRun(second));
  // Cancelling withdraws the pending token without reviving the older one.
  gate.cancel();
  EXPECT_FALSE(gate.shouldRun(first));
  EXPECT_FALSE(gate.shouldRun(second));
  // The gate is not closed for good: a token scheduled after a cancel runs again.
  EXPECT_TRUE(gate.shouldRun(gate.schedule()));
}

TEST(ShelfManualResizeTest, TheOppositeCornerStaysAndSidesKeepTheirLimits) {
  // The right edge of the start frame is 600 and its top edge is 720. These are the values that
  // must survive when a left or a bottom corner is dragged.
  const ShelfRect start{100, 100, 500, 620};
  const ShelfSize minimum{500, 620};
  const ShelfSize maximum{1416, 851};
  // The size is limited first and the origin then follows from the fixed corner. Dragging the
  // bottom right by {2000, -1000} is held at 1416 by 851, so y = 720 - 851 = -131 while the top
  // stays at 720. Dragging it up by 30 would give a height of 590, which is raised to 620 and
  // leaves y at 100. Where the limits conflict, the maximum wins: 600 - 400 = 200 for x.
  const struct {
    const char* name;
    ShelfResizeCorner corner;
    ShelfPoint delta;
    ShelfSize minimum;
    ShelfSize maximum;
    ShelfRect expected;
  } cases[] = {
      {"bottom right, height raised to the minimum", ShelfResizeCorner::bottomRight, {50, 30}, minimum, maximum,
       {100, 100, 550, 620}},
      {"top left grows left and up", ShelfResizeCorner::topLeft, {-40, 20}, minimum, maximum, {60, 100, 540, 640}},
      {"top right grows right and up", ShelfResizeCorner::topRight, {30, 10}, minimum, maximum, {100, 100, 530, 630}},
      {"bottom left grows left and down", ShelfResizeCorner::bottomLeft, {-20, -30}, minimum, maximum,
       {80, 70, 520, 650}},
      {"bottom right held at the maximum", ShelfResizeCorner::bottomRight, {2000, -1000}, minimum, maximum,
       {100, -131, 1416, 851}},
      {"top left cannot shrink below the minimum", ShelfResizeCorner::topLeft, {100, -100}, minimum, maximum, start},
      {"the maximum wins over a larger minimum", ShelfResizeCorner::topLeft, {0, 0}, minimum, {400, 600},
       {200, 100, 400, 600}},
      {"bottom left with the maximum winning keeps the top edge", ShelfResizeCorner::bottomLeft, {0, 0}, minimum,
       {400, 600}, {200, 120, 400, 600}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShelfManualResize::resizedFrame(start, c.corner, c.delta, c.minimum, c.maximum), c.expected) << c.name;
  }
}

TEST(ShelfResizeCornerLayoutTest, SquaresShrinkToHalfTheRectangle) {
  using C = ShelfResizeCorner;
  // The side is the smallest of 26, half the width and half the height: min(26, 20, 15) = 15. This
  // keeps opposite squares from overlapping in a small window. The comparison also fixes the order
  // of the four corners.
  EXPECT_EQ(ShelfResizeCornerLayout::cornerRects({0, 0, 40, 30}, 26),
            (std::vector<ShelfResizeCornerRect>{{C::topLeft, {0, 15, 15, 15}},
                                                {C::topRight, {25, 15, 15, 15}},
                                                {C::bottomLeft, {0, 0, 15, 15}},
                                                {C::bottomRight, {25, 0, 15, 15}}}));
  // With enough room the full 26 is used and the squares follow the origin of the rectangle: 10 +
  // 500 - 26 = 484 and 20 + 620 - 26 = 614.
  EXPECT_EQ(ShelfResizeCornerLayout::cornerRects({10, 20, 500, 620}, 26),
            (std::vector<ShelfResizeCornerRect>{{C::topLeft, {10, 614, 26, 26}},
                                                {C::topRight, {484, 614, 26, 26}},
                                                {C::bottomLeft, {10, 20, 26, 26}},
                                                {C::bottomRight, {484, 20, 26, 26}}}));
  // A rectangle without area, or a side of 0 below, yields no squares at all rather than empty
  // ones.
  const ShelfRect empties[] = {{0, 0, 0, 30}, {0, 0, 40, -2}};
  for (const auto& rect : empties) EXPECT_TRUE(ShelfResizeCornerLayout::cornerRects(rect, 26).empty());
  EXPECT_TRUE(ShelfResizeCornerLayout::cornerRects({0, 0, 40, 30}, 0).empty());
}

TEST(ShelfResizeCornerLayoutTest, HitTestingExcludesTheSquaresRightAndTopEdges) {
  const ShelfRect bounds{0, 0, 500, 620};
  // Unlike ShelfRect::contains, a square here includes its left and bottom edges only. With a side
  // of 26, x = 25.9 is inside and x = 26 is not, while the right-hand squares begin at exactly 500
  // - 26 = 474. The outermost point {500, 620} therefore hits nothing.
  const struct {
    ShelfPoint point;
    std::optional<ShelfResizeCorner> corner;
  } cases[] = {
      {{0, 0}, ShelfResizeCorner::bottomLeft},    {{25.9, 25.9}, ShelfResizeCorner::bottomLeft},
      {{26, 10}, std::nullopt},                   {{474, 0}, ShelfResizeCorner::bottomRight},
      {{0, 594}, ShelfResizeCorner::topLeft},     {{0, 620}, std::nullopt},
      {{499.9, 619.9}, ShelfResizeCorner::topRight}, {{500, 620}, std::nullopt},
      {{250, 300}, std::nullopt},                 {{-1, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShelfResizeCornerLayout::corner(c.point, bounds, 26), c.corner) << testing::PrintToString(c.point);
  }
}

// Both answers depend on nothing but whether items remain, and they must agree: a shelf that still
// has items is neither reset nor closed.
TEST(ShelfLayoutResetPolicyTest, AnEmptiedShelfResetsAndAsksToClose) {
  for (const bool hasItems : {false, true}) {
    EXPECT_EQ(ShelfLayoutResetPolicy::shouldResetLayout(hasItems), !hasItems);
    EXPECT_EQ(ShelfLayoutResetPolicy::shouldCloseAfterStoredItemsRemoved(hasItems), !hasItems);
  }
}

}  // namespace
}  // namespace trovane
