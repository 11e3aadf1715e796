/*
 * Checks the animated feature demonstrations in two halves. The timeline wraps a running time into
 * the loop of its mode, finds the scene for it, and gives that scene's content and the motion of
 * the pointer, click ring, dragged file and shelf. The layout turns a view size into frames and
 * key points, and converts a motion into rectangles to draw. Scene lookup expects a time that has
 * already been wrapped, so callers wrap first.
 */
#include "core/policy/onboarding/FeatureDemonstrationLayout.h"
#include "core/policy/onboarding/FeatureDemonstrationTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace trovane;

namespace {

using Timeline = FeatureDemonstrationTimeline;
using Mode = FeatureDemonstrationMode;

// Step 0 has two forms, and the flag chooses between them. On the other steps it has no effect on
// the loop, as the case with {2, true} shows.
constexpr Mode shake{0, false};
constexpr Mode walkthrough{0, true};

// All five points differ, so a motion that heads for the wrong target cannot pass by chance.
const Timeline::KeyPoints points{{400, 300}, {100, 200}, {150, 220}, {90, 80}, {600, 500}};

void expectPoint(ShelfPoint actual, ShelfPoint expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(FeatureDemonstrationTimeline, LoopsWrapAndPickTheirScenes) {
  struct Case {
    std::string name;
    Mode mode;
    double time;
    double loopTime;
    std::size_t scene;
  };
  // The shake loop lasts 6 seconds, so 6.7 wraps to 0.7. A page has four scenes of 2.4 seconds, a
  // loop of 9.6, so 12.0 wraps to 2.4 and lands on the second scene. A boundary belongs to the
  // scene that starts there.
  const std::vector<Case> cases{
      {"shakeStart", shake, 0, 0, 0},        {"shakeGrab", shake, 0.7, 0.7, 1},     {"shakeSwing", shake, 1.5, 1.5, 2},
      {"shakeDrop", shake, 2.8, 2.8, 3},     {"shakeStored", shake, 5.9, 5.9, 4},   {"shakeWraps", shake, 6.7, 0.7, 1},
      {"pinFirst", {1, false}, 2.3, 2.3, 0}, {"pinSecond", {1, false}, 2.4, 2.4, 1}, {"pinLast", {1, false}, 9.5, 9.5, 3},
      {"pinWraps", {1, false}, 12.0, 2.4, 1},
      // The last double before the first boundary is still the first scene.
      {"pinJustBeforeSecond", {1, false}, 2.3999999999999995, 2.3999999999999995, 0},
      {"pinJustBeforeLast", {1, false}, 7.1999999999999984, 7.1999999999999984, 2}, {"clipsIgnoreWalkthroughFlag", {2, true}, 5.0, 5.0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double loopTime = Timeline::wrap(c.mode, c.time);
    EXPECT_NEAR(loopTime, c.loopTime, 1e-9);
    EXPECT_EQ(Timeline::scene(c.mode, loopTime), c.scene);
  }
  // The walkthrough has a longer loop of 12 seconds.
  EXPECT_NEAR(Timeline::wrap(walkthrough, 12.5), 0.5, 1e-9);
}

TEST(FeatureDemonstrationTimeline, NextSceneStepsThroughEachLoopAndWraps) {
  EXPECT_EQ(Timeline::nextSceneTime({1, false}, 0), 2.4);
  // Three times 2.4 in doubles comes out slightly below 7.2, so this one needs a tolerance.
  EXPECT_NEAR(Timeline::nextSceneTime({1, false}, 2), 7.2, 1e-12);
  EXPECT_EQ(Timeline::nextSceneTime({3, false}, 3), 0);
  EXPECT_EQ(Timeline::nextSceneTime(shake, 1), 1.0);
  EXPECT_EQ(Timeline::nextSceneTime(shake, 4), 0);
  // One entry for each of the seven walkthrough scenes. After the last one the walkthrough resumes
  // at 0.6, whereas the other loops go back to 0.
  const std::vector<double> stops{1.6, 3.1, 5.05, 7.4, 9.1, 10.65, 0.6};
  for (std::size_t i = 0; i < stops.size(); ++i) EXPECT_EQ(Timeline::nextSceneTime(walkthrough, i), stops[i]) << i;
}

TEST(FeatureDemonstrationTimeline, SteppingLandsOnTheNextScene) {
  for (const Mode mode : {shake, Mode{1, false}, Mode{2, false}, Mode{3, false}}) {
    const std::size_t count = mode.isShake() ? 5 : 4;
    for (std::size_t scene = 0; scene < count; ++scene) {
      // A jump must land inside the next scene even when its start time is not exact in doubles; a
      // target a hair too early would leave the viewer stuck in the same scene. From the last
      // scene of a page, (3 + 1) % 4 leads back to scene 0.
      const double target = Timeline::nextSceneTime(mode, scene);
      EXPECT_EQ(Timeline::scene(mode, Timeline::wrap(mode, target)), (scene + 1) % count) << mode.step << " scene " << scene;
    }
  }
}

TEST(FeatureDemonstrationTimeline, ScenesNameTheirCaptionsFilesAndClips) {
  using File = Timeline::ExampleFile;
  const File notes{"Notes.txt", false};
  const File pinned{"Notes.txt", true};
  const File screenshot{"Screenshot.png", false};
  struct Case {
    std::string name;
    Mode mode;
    std::size_t scene;
    Timeline::Scene expected;
  };
  // Flags left out keep their defaults. On the clip page they add up: scene 0 sets the first,
  // scene 1 the second as well, and scene 3 also the third. A step without a page of its own, such
  // as 7, shows the content of page 3.
  const std::vector<Case> cases{
      {"grab", shake, 0, {LocalizedText("Finder에서 파일을 잡습니다"), {}}},
      {"stored", shake, 4, {LocalizedText("파일이 선반에 담겼습니다"), {notes}}},
      {"pinPressed", {1, false}, 0, {LocalizedText("핀 버튼을 누릅니다"), {notes}}},
      {"pinned", {1, false}, 1, {LocalizedText("빨간 Pin으로 고정됩니다"), {pinned}}},
      {"unpinned", {1, false}, 3, {LocalizedText("다시 누르면 고정이 풀립니다"), {notes}}},
      {"textClip", {2, false}, 0, {LocalizedText("복사한 텍스트가 모입니다"), {}, true, false}},
      {"imageClip", {2, false}, 1, {LocalizedText("이미지도 다시 복사할 수 있습니다"), {}, true, true}},
      {"chipPressed", {2, false}, 3, {LocalizedText("클립을 눌러 복사한 뒤 원하는 앱에 붙여 넣습니다"), {screenshot}, true, true, true}},
      {"menu", {3, false}, 1, {LocalizedText("선반 열기"), {pinned, screenshot}}},
      {"otherPageIsPageThree", {7, false}, 2, {LocalizedText("사용법 다시 보기…"), {pinned, screenshot}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Timeline::content(c.mode, c.scene), c.expected);
  }
  EXPECT_TRUE(Timeline::content(walkthrough, 6).files.empty());
}

TEST(FeatureDemonstrationTimeline, SceneIndexPastTheListIsClamped) {
  // The walkthrough reaches scenes 5 and 6; the shake loop has five scenes and the pages four.
  EXPECT_EQ(Timeline::content(shake, 6), Timeline::content(shake, 4));
  EXPECT_EQ(Timeline::content({1, false}, 6), Timeline::content({1, false}, 3));
  EXPECT_EQ(Timeline::content({3, false}, 100), Timeline::content({3, false}, 3));
}

TEST(FeatureDemonstrationTimeline, ShakeMotionAtItsMoments) {
  const ShelfPoint grab = points.grab();
  struct Case {
    std::string name;
    double time;
    ShelfPoint pointer;
    double ring;
    bool dragged;
    double alpha;
  };
  // The file is picked up after the click at 0.7, swings around the grab point, waits there while
  // the shelf fades in, and is then carried to the drop point. The swing peaks 20 to the right
  // 1/12 of a second after it starts. At 4.0 the file is released and the ring flashes again, and
  // from then on the pointer stays at the drop point.
  const std::vector<Case> cases{
      {"rest", 0.2, points.file, 0, false, 0},
      {"grabClick", 0.7, points.file, 1, false, 0},
      {"grabbed", 1.2333333333333334, grab, 0, true, 0},
      {"firstSwingPeak", 1.2333333333333334 + 1.0 / 12, {grab.x + 20, grab.y}, 0, true, 0},
      {"shelfHalfIn", 2.6, grab, 0, true, 0.5},
      {"held", 3.0, grab, 0, true, 1},
      {"carryHalfway", 3.55, {(grab.x + points.drop.x) / 2, (grab.y + points.drop.y) / 2}, 0, true, 1},
      {"dropped", 4.0, points.drop, 1, false, 1},
      {"staysAtDrop", 5.9, points.drop, 0, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto motion = Timeline::motion(shake, c.time, Timeline::scene(shake, c.time), points);
    // The swing start is a rounded decimal, so the pointer gets a wider tolerance than the
    // opacities.
    expectPoint(motion.pointer, c.pointer, 1e-6);
    EXPECT_NEAR(motion.ringOpacity, c.ring, 1e-9);
    EXPECT_EQ(motion.fileDragged, c.dragged);
    EXPECT_NEAR(motion.shelfAlpha, c.alpha, 1e-9);
  }
  // The file becomes selected at the very moment of the grab click, with 0.7 itself included.
  EXPECT_FALSE(Timeline::finderFileSelected(0.69));
  EXPECT_TRUE(Timeline::finderFileSelected(0.7));
}

TEST(FeatureDemonstrationTimeline, PageMotions) {
  // The third scene of this page starts at 4.8, and 0.9 seconds into it the file is halfway
  // between the drop point and the file's place in the Finder.
  const auto carry = Timeline::motion({1, false}, 5.7, 2, points);
  expectPoint(carry.pointer, {(points.drop.x + points.file.x) / 2, (points.drop.y + points.file.y) / 2});
  EXPECT_TRUE(carry.fileDragged);
  EXPECT_EQ(carry.ringOpacity, 0);

  const auto pin = Timeline::motion({1, false}, 0, 0, points);
  expectPoint(pin.pointer, points.pin);
  // The press happens right at the start of the scene, so the ring is at full strength at time 0.
  EXPECT_EQ(pin.ringOpacity, 1);
  EXPECT_FALSE(pin.fileDragged);
  EXPECT_EQ(pin.shelfAlpha, 1);
  // The ring fades from the start of its scene: half is left after 0.325 seconds and nothing after
  // a full second.
  EXPECT_NEAR(Timeline::motion({1, false}, 2.4 + 0.325, 1, points).ringOpacity, 0.5, 1e-9);
  EXPECT_EQ(Timeline::motion({1, false}, 7.2 + 1.0, 3, points).ringOpacity, 0);

  // This scene has no click, so no ring is drawn at any strength at this moment.
  EXPECT_EQ(Timeline::motion({2, false}, 3.0, 1, points).ringOpacity, 0);
  EXPECT_NEAR(Timeline::motion({2, false}, 7.55, 3, points).ringOpacity, 0.5, 1e-9);
  expectPoint(Timeline::motion({2, false}, 7.55, 3, points).pointer, points.chip);

  // The ring at the menu does not start from a full flash: it is at 0.25 at time 0 and has grown
  // to 0.5 by pi / 4 seconds.
  EXPECT_NEAR(Timeline::motion({3, false}, 0, 0, points).ringOpacity, 0.25, 1e-12);
  EXPECT_NEAR(Timeline::motion({3, false}, std::numbers::pi / 4, 0, points).ringOpacity, 0.5, 1e-12);
  expectPoint(Timeline::motion({3, false}, 1, 0, points).pointer, points.menu);
}

TEST(FeatureDemonstrationLayout, RegularFormCentresTheShelfOnItsStage) {
  // At full scale the shelf is 500 by 620 and is centred across the view: (548 - 500) / 2 = 24.
  const FeatureDemonstrationLayout pages(548, 780, {1, false});
  EXPECT_FALSE(pages.isCompact);
  EXPECT_DOUBLE_EQ(pages.shelfScale, 1);
  EXPECT_EQ(pages.shelfViewport, (ShelfRect{24, 48, 500, 620}));
  EXPECT_EQ(pages.menuIcon, (ShelfRect{498, 714, 28, 24}));
  EXPECT_EQ(pages.nextScene, (ShelfRect{500, 12, 32, 28}));
  EXPECT_EQ(pages.walkthrough, (ShelfRect{16, 48, 516, 716}));
  EXPECT_TRUE(pages.showsFinder);

  // The shake form shows the shelf at 0.8, 400 by 496. It keeps the centre height of the full-size
  // shelf, 48 + 310 = 110 + 248 = 358, so it shrinks around its middle rather than towards the
  // bottom.
  const FeatureDemonstrationLayout summon(672, 780, shake);
  EXPECT_DOUBLE_EQ(summon.shelfScale, 0.8);
  EXPECT_EQ(summon.shelfViewport, (ShelfRect{136, 110, 400, 496}));
  EXPECT_TRUE(summon.showsFinder);
  // The file manager: centred, its top 30 points below the view's top.
  EXPECT_DOUBLE_EQ(summon.finderScale, 1);
  // The top edge is at 780 - 30 = 750, so a height of 400 puts y at 350.
  EXPECT_EQ(summon.finderViewport, (ShelfRect{16, 350, 640, 400}));
  expectPoint(summon.keyPoints().file, {16 + 453, 350 + 226});
  // Points on the shelf scale with it: the offset from the origin of the viewport is multiplied by
  // 0.8, not just moved.
  expectPoint(summon.keyPoints().drop, {136 + 90 * 0.8, 110 + 470 * 0.8});
  // This is the centre of the menu icon, which keeps its distance from the right edge as the view
  // widens.
  expectPoint(summon.keyPoints().menu, {636, 726});
  const FeatureDemonstrationLayout narrow(548, 780, shake);
  // A margin of 16 on each side leaves 516 of the 640 points needed, so the window shrinks to fit.
  EXPECT_DOUBLE_EQ(narrow.finderScale, (548 - 32) / 640.0);

  EXPECT_FALSE(FeatureDemonstrationLayout(548, 780, {2, false}).showsFinder);
  EXPECT_FALSE(FeatureDemonstrationLayout(548, 780, {3, false}).showsFinder);
  EXPECT_FALSE(FeatureDemonstrationLayout(548, 780, walkthrough).showsFinder);
}

TEST(FeatureDemonstrationLayout, CompactFormBelowThreeHundredPoints) {
  // The scale follows from the height alone: (230 - 44) / 620 = 0.3. The button for the next scene
  // moves beside the shelf, 14 to its right.
  const FeatureDemonstrationLayout pages(600, 230, {1, false});
  EXPECT_TRUE(pages.isCompact);
  EXPECT_DOUBLE_EQ(pages.shelfScale, (230 - 44) / 620.0);
  EXPECT_EQ(pages.shelfViewport.origin(), (ShelfPoint{12, 12}));
  EXPECT_DOUBLE_EQ(pages.nextScene.x, pages.shelfViewport.maxX() + 14);
  EXPECT_EQ(pages.nextScene.width, 120);
  EXPECT_DOUBLE_EQ(FeatureDemonstrationLayout(600, 230, shake).shelfScale, 0.8 * (230 - 44) / 620.0);
  // Only 6 points would remain for the shelf here, so the scale is held at a lower limit of 0.1.
  EXPECT_DOUBLE_EQ(FeatureDemonstrationLayout(600, 50, {1, false}).shelfScale, 0.1);
  // A view lower than its own margins must not produce a negative scale, which would turn the
  // frames inside out.
  EXPECT_GE(FeatureDemonstrationLayout(600, 20, shake).finderScale, 0);

  // The motion asks for everything at once, a full ring and a dragged file, so whatever is absent
  // below was left out by the layout.
  Timeline::Motion motion{{100, 100}, 1, true, 1};
  const auto still = pages.decorations(motion);
  EXPECT_FALSE(still.pointer);
  EXPECT_FALSE(still.draggedFile);
  EXPECT_FALSE(still.clickRing);
  // In the compact form only the shake demonstration keeps its pointer and file, and even there
  // the ring is dropped.
  const auto summon = FeatureDemonstrationLayout(600, 230, shake).decorations(motion);
  EXPECT_EQ(summon.pointer, (ShelfRect{96, 75, 26, 30}));
  EXPECT_EQ(summon.draggedFile, (ShelfRect{112, 56, 38, 48}));
  EXPECT_FALSE(summon.clickRing);
}

TEST(FeatureDemonstrationLayout, DecorationsFollowThePointer) {
  const FeatureDemonstrationLayout layout(548, 780, {1, false});
  // The pointer image is placed so that its hot spot is 4 from the left and 5 below the top: 200 -
  // 4 = 196 and 300 + 5 - 30 = 275. The file hangs to the right of it, 12 across with its top 4
  // above the point, and the ring is centred: 200 - 18 = 182.
  const auto carried = layout.decorations({{200, 300}, 0.4, true, 1});
  EXPECT_EQ(carried.pointer, (ShelfRect{196, 275, 26, 30}));
  EXPECT_EQ(carried.draggedFile, (ShelfRect{212, 256, 38, 48}));
  EXPECT_EQ(carried.clickRing, (ShelfRect{182, 282, 36, 36}));
  EXPECT_EQ(carried.ringOpacity, 0.4);
  EXPECT_FALSE(layout.decorations({{200, 300}, 0.4, false, 1}).draggedFile);
  // The walkthrough draws none of these decorations and shows its shelf at full strength, whatever
  // alpha the motion carries.
  const auto none = FeatureDemonstrationLayout(548, 780, walkthrough).decorations({{200, 300}, 1, true, 0.2});
  EXPECT_FALSE(none.pointer || none.draggedFile || none.clickRing);
  EXPECT_EQ(none.shelfAlpha, 1);
}

}  // namespace
