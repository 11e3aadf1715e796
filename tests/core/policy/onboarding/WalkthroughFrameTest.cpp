/*
 * Pins down a scripted walkthrough animation in which a frame is worked out from a time in seconds
 * alone. The tests build frames at chosen moments and read their fields: window fade, pointer
 * position, selected pane, switch row, sheet and click ring. Times sit on, just before or just
 * after a change, so the tables double as the timeline of the script. WalkthroughKeyframes is
 * checked apart, as a lookup from a time to a stop number.
 */
#include "core/policy/onboarding/WalkthroughFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace trovane;

namespace {

using Pane = WalkthroughFrame::Pane;

// Positions come out of floating-point easing, so they are compared within a tiny tolerance and
// not bit for bit.
void expectFramePoint(ShelfPoint actual, ShelfPoint expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(WalkthroughFrame, StartsTransparentAtRestAndFadesIn) {
  const WalkthroughFrame start(0);
  EXPECT_EQ(start.windowAlpha, 0);
  EXPECT_EQ(start.pane, Pane::general);
  EXPECT_FALSE(start.privacySelected);
  EXPECT_FALSE(start.inputMonitoringRowHighlighted);
  // The row is a variant, and a variant compares only with its own type, so the expected
  // alternative has to be wrapped first.
  EXPECT_EQ(start.row, WalkthroughFrame::TrovaneRow{WalkthroughFrame::RowOff{}});
  EXPECT_FALSE(start.sheetVisible);
  expectFramePoint(start.pointer, {420, 60});
  EXPECT_EQ(start.click, 0);
  // The fade is half done at 0.2 s and complete at 0.4 s.
  EXPECT_NEAR(WalkthroughFrame(0.2).windowAlpha, 0.5, 1e-12);
  EXPECT_EQ(WalkthroughFrame(0.4).windowAlpha, 1);
}

TEST(WalkthroughFrame, PointerGlidesWithSmoothstep) {
  // Halfway through the first movement (0.6 to 1.4 s) the ease is exactly one half.
  expectFramePoint(WalkthroughFrame(1.0).pointer, {262, 129});
  // At 0.6 s the pointer has not left its start, and at 1.45 s, just after the movement ends, it
  // holds the target.
  expectFramePoint(WalkthroughFrame(0.6).pointer, {420, 60});
  expectFramePoint(WalkthroughFrame(1.45).pointer, {104, 198});
  // A quarter of the way: smoothstep(0.25) = 0.15625.
  const ShelfPoint quarter = WalkthroughFrame(0.8).pointer;
  // 0.8 s is 0.2 s into a 0.8 s movement, a quarter. The expected point is x = 420 - 49.375 =
  // 370.625 and y = 60 + 21.5625 = 81.5625.
  EXPECT_NEAR(quarter.x, 420 + 0.15625 * (104 - 420), 1e-9);
  EXPECT_NEAR(quarter.y, 60 + 0.15625 * (198 - 60), 1e-9);
}

TEST(WalkthroughFrame, StoryStatesAtTheirTimes) {
  struct Case {
    std::string name;
    double time;
    Pane pane;
    bool privacySelected;
    bool highlighted;
    WalkthroughFrame::TrovaneRow row;
    bool sheetVisible;
    bool sheetRowSelected;
  };
  using On = WalkthroughFrame::RowOn;
  using Off = WalkthroughFrame::RowOff;
  using Absent = WalkthroughFrame::RowAbsent;
  // A state begins exactly at its time: 1.5999 is still the general pane, 1.6 is already privacy.
  // The switch is half over at 4.925 and full at 5.05, which fits a 0.25 s slide from 4.8.
  const std::vector<Case> cases{
      {"beforeFirstClick", 1.5999, Pane::general, false, false, Off{}, false, false},
      {"privacyClicked", 1.6, Pane::privacy, true, false, Off{}, false, false},
      {"rowHighlighted", 3.1, Pane::privacy, true, true, Off{}, false, false},
      {"inputMonitoringOpens", 3.2, Pane::inputMonitoring, true, false, Off{}, false, false},
      {"switchHalfway", 4.925, Pane::inputMonitoring, true, false, On{0.5}, false, false},
      {"switchOn", 5.05, Pane::inputMonitoring, true, false, On{1}, false, false},
      {"switchStaysOn", 6.3999, Pane::inputMonitoring, true, false, On{1}, false, false},
      {"rowGone", 6.4, Pane::inputMonitoring, true, false, Absent{}, false, false},
      {"sheetOpens", 7.4, Pane::inputMonitoring, true, false, Absent{}, true, false},
      {"sheetRowChosen", 8.4, Pane::inputMonitoring, true, false, Absent{}, true, true},
      {"sheetClosesRowBackOff", 9.2, Pane::inputMonitoring, true, false, Off{}, false, false},
      {"switchOnAgain", 10.65, Pane::inputMonitoring, true, false, On{1}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WalkthroughFrame frame(c.time);
    EXPECT_EQ(frame.pane, c.pane);
    EXPECT_EQ(frame.privacySelected, c.privacySelected);
    EXPECT_EQ(frame.inputMonitoringRowHighlighted, c.highlighted);
    // Switch progress is interpolated, so it gets a tolerance; the other row states compare
    // exactly and must report progress 0. A wrong alternative ends the whole test here, skipping
    // the later cases.
    if (const auto* on = std::get_if<On>(&c.row)) {
      ASSERT_TRUE(std::holds_alternative<On>(frame.row));
      EXPECT_NEAR(frame.switchProgress(), on->progress, 1e-9);
    } else {
      EXPECT_EQ(frame.row, c.row);
      EXPECT_EQ(frame.switchProgress(), 0);
    }
    EXPECT_EQ(frame.sheetVisible, c.sheetVisible);
    EXPECT_EQ(frame.sheetRowSelected, c.sheetRowSelected);
  }
}

TEST(WalkthroughFrame, ClickRingPulsesAroundEveryClick) {
  for (const double c : WalkthroughFrame::clickTimes) {
    SCOPED_TRACE(c);
    EXPECT_NEAR(WalkthroughFrame(c).click, 1, 1e-12);
    // Half strength at 0.15 s on either side and nothing at 0.31 s after fits a pulse that fades
    // over 0.3 s.
    EXPECT_NEAR(WalkthroughFrame(c - 0.15).click, 0.5, 1e-9);
    EXPECT_NEAR(WalkthroughFrame(c + 0.15).click, 0.5, 1e-9);
    EXPECT_EQ(WalkthroughFrame(c + 0.31).click, 0);
  }
  // The loop follows whatever clickTimes holds; this fixed time, 0.15 s before 1.6, ties the pulse
  // to the script itself.
  EXPECT_NEAR(WalkthroughFrame(1.45).click, 0.5, 1e-9);
  EXPECT_EQ(WalkthroughFrame(6.0).click, 0);
}

TEST(WalkthroughFrame, RowVanishesWhilePointerStillRestsOnTheSwitch) {
  const WalkthroughFrame frame(6.45);
  EXPECT_FALSE(frame.isRowShown());
  expectFramePoint(frame.pointer, {579, 270});
}

TEST(WalkthroughFrame, FinalStateHoldsForEveryLaterTime) {
  for (const double t : {12.0, 13.5, 100.0}) {
    SCOPED_TRACE(t);
    const WalkthroughFrame frame(t);
    // Exact equality means the animations have reached their end values by 10.71 s and do not
    // merely approach them.
    EXPECT_EQ(frame, WalkthroughFrame(10.71));
    EXPECT_EQ(frame.switchProgress(), 1);
    expectFramePoint(frame.pointer, {579, 270});
    EXPECT_EQ(frame.click, 0);
    EXPECT_EQ(frame.windowAlpha, 1);
  }
}

TEST(WalkthroughFrame, PointerIsContinuousAcrossEveryRangeBoundary) {
  for (const double boundary : {1.6, 3.0, 3.2, 4.8, 6.4, 7.4, 8.4, 9.2, 10.4}) {
    SCOPED_TRACE(boundary);
    // nextafter gives the closest double below the boundary, so the two frames fall on either side
    // of it while almost no time passes. A larger difference is therefore a jump between two
    // movements.
    const ShelfPoint before = WalkthroughFrame(std::nextafter(boundary, 0.0)).pointer;
    const ShelfPoint after = WalkthroughFrame(boundary).pointer;
    EXPECT_NEAR(before.x, after.x, 1e-6);
    EXPECT_NEAR(before.y, after.y, 1e-6);
  }
}

TEST(WalkthroughFrame, SameTimeGivesTheSameFrame) {
  for (double t = 0; t < 12; t += 0.37) EXPECT_EQ(WalkthroughFrame(t), WalkthroughFrame(t)) << t;
}

TEST(WalkthroughKeyframes, IndexIsTheLastStopReached) {
  // A stop counts from its exact time: 5.0499 still gives 2, 5.05 gives 3. Times after the last
  // change stay on index 6.
  const std::vector<std::pair<double, std::size_t>> cases{
      {0.0, 0}, {0.3, 0}, {0.6, 0}, {1.6, 1}, {3.1, 2}, {5.0499, 2}, {5.05, 3}, {7.4, 4}, {9.1, 5}, {10.7, 6}, {11.99, 6}};
  for (const auto& [time, index] : cases) EXPECT_EQ(WalkthroughKeyframes::index(time), index) << time;
}

}  // namespace
