// The shelf window: its frame rules in screen points (bottom-left origin), and the controller
// applying them to the panel on Qt's offscreen platform.
#include "app/items/DesktopPreferencesCenter.h"
#include "app/preferences/EphemeralTrovanePreferences.h"
#include "app/shelf/ShelfWindowController.h"
#include "app/shelf/ShelfWindowFrameRules.h"
#include "platform/fake/FakeBookmarks.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeScreenSpace.h"
#include "tests/app/items/FakeShelfItemServices.h"
#include "tests/core/model/ShelfFixtures.h"
#include "tests/support/TemporaryFolder.h"

#include "tests/support/ProcessEventsUntil.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>

#include <filesystem>

namespace trovane {
namespace {

using Rules = ShelfWindowFrameRules;

// The size starts at 500 by 620, each axis is raised to the override where that is larger, and the
// screen limit is applied last, so a small screen wins even over the default.
TEST(ShelfWindowFrameRulesTest, TheWantedSizeIsTheDefaultRaisedByTheOverrideAndLimitedByTheScreen) {
  EXPECT_EQ(Rules::effectiveShelfSize(std::nullopt, false), (ShelfSize{500, 620}));
  EXPECT_EQ(Rules::effectiveShelfSize(ShelfSize{400, 500}, false), (ShelfSize{500, 620}));
  // The two axes are raised separately: the width 640 comes from the override, while the height
  // 500 gives way to the expanded minimum of 740.
  EXPECT_EQ(Rules::effectiveShelfSize(ShelfSize{640, 500}, true), (ShelfSize{640, 740})) << "expanded: at least 740";
  // The limit is the visible size less 12 points on each side: 700 - 24 = 676 and 500 - 24 = 476,
  // the height ending below the default 620.
  EXPECT_EQ(Rules::effectiveShelfSize(ShelfSize{900, 900}, false, ShelfRect{0, 0, 700, 500}), (ShelfSize{676, 476}));
  // 10 - 24 would be negative, so the limit stops at zero instead of producing a size below it.
  EXPECT_EQ(Rules::effectiveShelfSize(std::nullopt, false, ShelfRect{0, 0, 10, 10}), (ShelfSize{0, 0}));
}

TEST(ShelfWindowFrameRulesTest, ASummonOnASmallScreenFitsInsideIt) {
  const ShelfRect visible{100, 50, 700, 500};
  const ShelfRect frame = Rules::summonFrame(ShelfSummonSource::shake, {450, 300}, std::nullopt, {visible}, false);
  // The width 500 fits into 700 - 24, but the height 620 is cut to 500 - 24 = 476, which leaves a
  // single legal vertical position, 62.
  EXPECT_EQ(frame.size(), (ShelfSize{500, 476}));
  EXPECT_GE(frame.minX(), visible.minX() + 12);
  EXPECT_GE(frame.minY(), visible.minY() + 12);
  EXPECT_LE(frame.maxX(), visible.maxX() - 12);
  EXPECT_LE(frame.maxY(), visible.maxY() - 12);
  // A menu summon reuses a remembered frame that lies on the screen; a shake does not.
  const ShelfRect large{100, 50, 900, 800};
  const ShelfRect remembered{150, 70, 520, 640};
  EXPECT_EQ(Rules::summonFrame(ShelfSummonSource::menu, {450, 300}, remembered, {large}, false), remembered);
  // The origin depends on the remembered 520 by 640: x is 450 - 260 = 190, and y is held down by
  // the top margin, 850 - 12 - 640 = 198.
  EXPECT_EQ(Rules::summonFrame(ShelfSummonSource::shake, {450, 300}, remembered, {large}, false).origin(),
            (ShelfPoint{190, 198})) << "centred on the point, above it, the remembered size kept";
}

// The frame origin is at the bottom left, so keeping the top edge means moving y whenever the
// height changes. The left edge stays unless clamping moves it.
TEST(ShelfWindowFrameRulesTest, WantedSizeChangesKeepTheTopEdgeAndAnimateOnlyWidthChanges) {
  const ShelfRect visible{0, 0, 1440, 900};
  struct Case {
    const char* name;
    ShelfRect current;
    bool expanded;
    bool allowed;
    ShelfRect frame;
    bool animated;
  };
  // These cases pin the threshold for animation: a 120-point height change and a width change of
  // exactly 1 point are placed at once, 1.5 points animates, and the same 1.5 points does not when
  // motion is not allowed.
  const Case cases[] = {
      {"height only", {100, 100, 500, 620}, true, true, {100, -20 + 120 + 0, 500, 740}, false},
      {"width by 1 point", {100, 100, 501, 620}, false, true, {100, 100, 500, 620}, false},
      {"width by 1.5 points", {100, 100, 501.5, 620}, false, true, {100, 100, 500, 620}, true},
      {"width, motion reduced", {100, 100, 501.5, 620}, false, false, {100, 100, 500, 620}, false},
  };
  for (const auto& c : cases) {
    auto resize = Rules::wantedSizeFrame(c.current, visible, std::nullopt, c.expanded, c.allowed);
    if (c.expanded) {
      // Top edge kept (720), then clamped 12 points above the bottom.
      EXPECT_EQ(resize.frame, (ShelfRect{100, 12, 500, 740})) << c.name;
    } else {
      EXPECT_EQ(resize.frame, c.frame) << c.name;
    }
    EXPECT_EQ(resize.animated, c.animated) << c.name;
  }
  // Without a screen the top edge stays and nothing is clamped.
  EXPECT_EQ(Rules::wantedSizeFrame({100, 100, 500, 620}, std::nullopt, std::nullopt, true, true).frame,
            (ShelfRect{100, -20, 500, 740}));
}

// The new size follows from the pointer's travel since the drag began, applied to the start frame
// and not to the current one. The corner opposite the dragged one is the anchor.
TEST(ShelfWindowFrameRulesTest, AManualResizeStaysBetweenTheDefaultAndTheScreen) {
  const ShelfRect visible{0, 0, 1440, 900};
  const ShelfRect start{300, 100, 600, 700};
  // Dragging the bottom-right corner inwards stops at the default size; the top-left stays.
  auto frame = Rules::manualResizeFrame(ShelfResizeCorner::bottomRight, start, {900, 100}, {500, 600}, visible, false);
  // The pointer moved 400 left and 500 up, which would leave 200 by 200. The minimum 500 by 620
  // applies instead, and keeping the top at 800 gives y = 800 - 620 = 180.
  EXPECT_EQ(frame, (ShelfRect{300, 180, 500, 620}));
  // Outwards it stops at the visible size minus 24, then stays 12 points inside.
  frame = Rules::manualResizeFrame(ShelfResizeCorner::topLeft, start, {300, 800}, {-2000, 3000}, visible, false);
  // The width is limited to 1440 - 24 = 1416 and the height to 900 - 24 = 876. Anchored at the
  // bottom right, x would be 900 - 1416 = -516, so the frame is then pushed back to the margin at
  // 12.
  EXPECT_EQ(frame, (ShelfRect{12, 12, 1416, 876}));
  // The maximum is never below the minimum.
  frame = Rules::manualResizeFrame(ShelfResizeCorner::bottomRight, start, {900, 100}, {1900, -900},
                                   ShelfRect{0, 0, 400, 400}, true);
  // A 400 by 400 screen would allow 376 by 376, yet the expanded minimum 500 by 740 wins here.
  // This is the reverse of effectiveShelfSize, where the screen has the last word.
  EXPECT_EQ(frame.size(), (ShelfSize{500, 740}));
}

TEST(ShelfWindowFrameRulesTest, TheShakeReturnsToWhereItStartedAndScreensAreFoundByVisibleFrameFirst) {
  const auto path = Rules::shakePath({100, 200}, 500);
  ASSERT_EQ(path.size(), 6u);
  // Equal ends matter because the panel is left at the path's last point; any difference would
  // make it drift with each shake.
  EXPECT_EQ(path.front(), path.back());
  // The first swing goes left, by 14 points for a width of 500, and leaves y alone.
  EXPECT_EQ(path[1], (ShelfPoint{86, 200}));
  // The second swing goes right, and for a panel 100 wide it is 5 points.
  EXPECT_EQ(Rules::shakePath({0, 0}, 100)[2], (ShelfPoint{5, 0}));

  // The second rectangle is the visible frame. On the left screen it starts at y = 40, so the
  // strip below that belongs to the screen but not to its visible part.
  const DisplayScreen left{"left", {0, 0, 1000, 800}, {0, 40, 1000, 760}};
  const DisplayScreen right{"right", {1000, 0, 800, 600}, {1000, 0, 800, 600}};
  // x = 1000 is the border between the two screens. The point lies in the right one's visible
  // frame, while on the left one y = 10 is below the visible part, so the right is found although
  // it is listed second.
  EXPECT_EQ(Rules::screenContaining({1000, 10}, {left, right})->name, "right");
  // No visible frame holds (10, 10), so the full frames are tried next and the left screen
  // matches.
  EXPECT_EQ(Rules::screenContaining({10, 10}, {right, left})->name, "left") << "in the dock of the left screen";
  // A point outside all the screens falls back to the first in the list, so the order of the list
  // carries meaning. An empty list has no such fallback and gives nullopt.
  EXPECT_EQ(Rules::screenContaining({5000, 10}, {right, left})->name, "right") << "the main screen";
  EXPECT_EQ(Rules::screenContaining({5, 5}, {}), std::nullopt);
}

// The shelf opened from the guide leaves the guide's controls uncovered: beside it where a side
// has room (right, left, below, above, in that order), else on the roomier side, covering part of
// it (the guide then stays above).
TEST(ShelfWindowFrameRulesTest, AFrameBesideAWindowLeavesItUncoveredWhereTheScreenHasRoom) {
  struct Case {
    const char* name;
    ShelfRect visible;
    ShelfRect kept;
    Rules::Beside expected;
  };
  // The gap to the kept window is 12 points, the same as the screen margin. In the first case the
  // window ends at x = 1770 and its top is 1060, so the shelf goes to 1782 and 1060 - 620 = 440.
  // With equal room of 230 on both sides the right is chosen, and the shelf is pushed back to 1440
  // - 12 - 500 = 928, overlapping the window.
  const Case cases[] = {
      {"wide screen: to its right, level with its top", {0, 0, 2560, 1440}, {790, 380, 980, 680},
       {{1782, 440, 500, 620}, true}},
      {"near the right edge: to its left", {0, 0, 1920, 1080}, {900, 200, 980, 680}, {{388, 260, 500, 620}, true}},
      {"a tall screen: below it", {0, 0, 1280, 1400}, {150, 700, 980, 680}, {{150, 68, 500, 620}, true}},
      {"the guide high on a tall screen, no room below: above it", {0, 0, 1280, 1400}, {150, 30, 980, 680},
       {{150, 722, 500, 620}, true}},
      {"the guide centred on 1440 by 900: no side has room, the right one is taken", {0, 0, 1440, 900},
       {230, 110, 980, 680}, {{928, 170, 500, 620}, false}},
      {"more room to the left", {0, 0, 1440, 900}, {400, 110, 980, 680}, {{12, 170, 500, 620}, false}},
      {"a small screen limits the size", {0, 0, 700, 500}, {100, 100, 400, 300}, {{188, 12, 500, 476}, false}},
  };
  for (const Case& c : cases) {
    // The wanted size is passed unlimited; the rule itself cuts it to the screen, as the 700 by
    // 500 case shows with a height of 476.
    const auto beside = Rules::frameBeside(c.kept, {500, 620}, c.visible);
    EXPECT_EQ(beside, c.expected) << c.name << ": got " << beside.frame.x << "," << beside.frame.y << " "
                                  << beside.frame.width << "x" << beside.frame.height << " clear " << beside.clear;
    // The clear flag has to agree with the geometry: it is true exactly when the two rectangles
    // share no area.
    EXPECT_EQ(beside.frame.intersects(c.kept), !beside.clear) << c.name;
    EXPECT_GE(beside.frame.minX(), c.visible.minX() + 12) << c.name;
    EXPECT_LE(beside.frame.maxX(), c.visible.maxX() - 12) << c.name;
    EXPECT_GE(beside.frame.minY(), c.visible.minY() + 12) << c.name;
    EXPECT_LE(beside.frame.maxY(), c.visible.maxY() - 12) << c.name;
  }
}

// "Open Shelf" shows the whole shelf and leaves the guide's text and buttons uncovered: beside the
// guide where it stands, else beside it once it has moved sideways as little as needed, else over
// the guide's picture only (the guide moved as little as needed), with the shelf above; where
// none fits, the guide stays above. The guide is its real frame (980 by 680 and a 24-point title
// bar), centred as it opens; its picture is its right side from halfway across the gap to the
// text, and from the top of its content down to 4 points above its buttons.
TEST(ShelfWindowFrameRulesTest, TheShelfFromTheGuideIsWholeAndLeavesTheGuidesTextAndButtonsUncovered) {
  using Stacking = Rules::Stacking;
  struct Case {
    const char* name;
    ShelfRect visible;
    ShelfRect guide;
    ShelfRect picture;
    Rules::BesideGuide expected;
  };
  // At 1920 wide the guide ends at 1450, and 1450 + 12 + 500 = 1962 passes the limit 1908 by 54,
  // hence the move from 470 to 416. At 1440 both would need 980 + 12 + 500 + 24 = 1516 points, so
  // the picture is covered instead, with the shelf's top level with the picture's: 778 - 620 =
  // 158. In the fifth case the shelf can start no further right than 512 but the picture starts at
  // 516, so the guide gives up 4 points.
  const Case cases[] = {
      {"2560 by 1440: beside it, where it stands", {0, 0, 2560, 1440}, {790, 368, 980, 704}, {1266, 424, 504, 624},
       {{1782, 452, 500, 620}, {790, 368, 980, 704}, Stacking::apart}},
      {"1920 by 1080: the guide moves 54 points left, the shelf beside it", {0, 0, 1920, 1080}, {470, 188, 980, 704},
       {946, 244, 504, 624}, {{1408, 272, 500, 620}, {416, 188, 980, 704}, Stacking::apart}},
      {"1440 by 900: over the picture's right part, at the screen's edge", {0, 0, 1440, 900}, {230, 98, 980, 704},
       {706, 154, 504, 624}, {{928, 158, 500, 620}, {230, 98, 980, 704}, Stacking::shelfAbove}},
      {"1024 by 768: over the picture, above the buttons", {0, 0, 1024, 768}, {22, 32, 980, 704}, {498, 88, 504, 624},
       {{512, 92, 500, 620}, {22, 32, 980, 704}, Stacking::shelfAbove}},
      {"1024 by 768, the guide moved right: it moves back 4 points to show its text", {0, 0, 1024, 768},
       {40, 32, 980, 704}, {516, 88, 504, 624}, {{512, 92, 500, 620}, {36, 32, 980, 704}, Stacking::shelfAbove}},
      {"800 by 600: no room anywhere, the guide stays above", {0, 0, 800, 600}, {12, 12, 776, 576},
       {12, 400, 776, 164}, {{288, 12, 500, 576}, {12, 12, 776, 576}, Stacking::guideAbove}},
  };
  for (const Case& c : cases) {
    // The result carries both frames because the guide may have to move too; the caller has to
    // apply the returned guide frame for the shelf's place to make sense.
    const auto placed = Rules::frameBesideGuide(c.guide, c.picture, {500, 620}, c.visible);
    EXPECT_EQ(placed, c.expected) << c.name << ": shelf at " << placed.shelf.x << "," << placed.shelf.y << " "
                                  << placed.shelf.width << "x" << placed.shelf.height << ", guide at " << placed.guide.x
                                  << "," << placed.guide.y;
    EXPECT_GE(placed.shelf.minX(), c.visible.minX() + 12) << c.name;
    EXPECT_LE(placed.shelf.maxX(), c.visible.maxX() - 12) << c.name;
    EXPECT_GE(placed.shelf.minY(), c.visible.minY() + 12) << c.name;
    EXPECT_LE(placed.shelf.maxY(), c.visible.maxY() - 12) << c.name;
    // The check uses the guide's returned frame, not its starting one, since the two can be apart
    // only after the guide has moved.
    if (placed.stacking == Stacking::apart) {
      EXPECT_FALSE(placed.shelf.intersects(placed.guide)) << c.name;
    }
  }
}

// A controller over an offscreen panel, with screens, Reduce Motion and the alert's answer set by
// the test.
class ShelfWindowControllerTest : public ::testing::Test {
 protected:
  // The pointer is given in the window system's coordinates, counted from the top. On the
  // 900-point screen, 300 from the top is y = 600 in the bottom-left coordinates used by the
  // summons.
  ShelfWindowControllerTest() { screens.setWindowSystemPointer({720, 300}); }

  // The controller is built on the first call, so a test can change screens or store preferences
  // beforehand. The lambdas read the fixture's fields when they run, so reduceMotion and
  // confirmsClear can also be changed afterwards.
  ShelfWindowController& controller() {
    if (!controller_) {
      auto environment = ShelfWindowController::defaultEnvironment(screens);
      environment.reduceMotion = [this] { return reduceMotion; };
      environment.summonMotion = [this](bool visible) { return ShelfSummonMotion::forSummon(reduceMotion, visible); };
      environment.animatesContentResize = [this] { return !reduceMotion; };
      // This takes the place of running the message box, which would otherwise wait for a user.
      // The position is copied out here because the box belongs to the caller.
      environment.runClearConfirmation = [this](QMessageBox& alert) {
        ++alertsShown;
        alertPosition = alert.pos();
        return confirmsClear;
      };
      controller_ = std::make_unique<ShelfWindowController>(ShelfWindowLayoutStore(preferences), screens, viewServices,
                                                            environment);
    }
    return *controller_;
  }

  // Animations and drops read off the GUI thread progress only while events are processed, so
  // tests wait through this instead of sleeping.
  static bool eventually(const std::function<bool()>& condition) { return testing::processEventsUntil(condition); }
  // This reads controller_ directly, so controller() must have been called before. It searches the
  // window's object tree, so an animation is seen only if its parent chain leads to the window,
  // and a stopped one does not count.
  bool isAnimating() const {
    const auto animations = controller_->window()->findChildren<QAbstractAnimation*>();
    return std::any_of(animations.begin(), animations.end(),
                       [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
  }

  // The frame and the visible frame are equal, so the limits in the controller tests come from the
  // 12-point margin alone: 12 to 1428 across and 12 to 888 up.
  FakeScreenSpace screens{{{"main", {0, 0, 1440, 900}, {0, 0, 1440, 900}}}};
  FakeFileSystem fileSystem;
  FakeBookmarks bookmarks{fileSystem};
  testing::FakeShelfItemServices items{fileSystem};
  // Members are initialised in the order they are declared, so this must stay below the fakes and
  // the item services it is built from.
  ShelfViewServices viewServices{
      .fileSystem = fileSystem, .bookmarks = bookmarks, .screenSpace = screens, .itemServices = items.services};
  // The preferences live in the fixture, so a second ShelfWindowLayoutStore over them can read
  // what the controller saved or seed it before the controller exists.
  EphemeralTrovanePreferences preferences;
  bool reduceMotion = false;
  bool confirmsClear = false;
  int alertsShown = 0;
  QPoint alertPosition;
  // Declared last, the controller is destroyed first, while the fakes and the fields its lambdas
  // read still exist.
  std::unique_ptr<ShelfWindowController> controller_;
};

TEST_F(ShelfWindowControllerTest, ASummonOnASmallScreenSizesThePanelAndItsOverride) {
  screens.setScreens({{"small", {0, 0, 700, 500}, {0, 0, 700, 500}}});
  // The pointer matches the summon point: 100 from the top of a 500-point screen is y = 400 from
  // the bottom.
  screens.setWindowSystemPointer({350, 100});
  controller().show(ShelfSummonSource::shake, {350, 400}, TransferOperation::copy);
  EXPECT_TRUE(controller().isVisible());
  EXPECT_EQ(controller().shelfView()->operation(), TransferOperation::copy);
  // The summon records the size it placed as the override, here already cut to the small screen.
  EXPECT_EQ(controller().manualSizeOverride(), (ShelfSize{500, 476}));
  // Without a screen the override's height 476 is raised to the default 620 again; with the screen
  // passed in, the next check gets 476 back.
  EXPECT_EQ(controller().effectiveShelfSize(), (ShelfSize{500, 620}));
  EXPECT_EQ(controller().effectiveShelfSize(ShelfRect{0, 0, 700, 500}), (ShelfSize{500, 476}));
  // Waiting for both full opacity and no running animation matters, because the frame read next
  // would otherwise be one from the middle of the rise.
  EXPECT_TRUE(eventually([&] { return controller().window()->windowOpacity() == 1.0 && !isAnimating(); }));
  const ShelfRect frame = controller().frame();
  EXPECT_EQ(frame.size(), (ShelfSize{500, 476}));
  EXPECT_GE(frame.minX(), 12);
  EXPECT_GE(frame.minY(), 12);
  EXPECT_EQ(controller().window()->windowOpacity(), 1.0);
}

// Readied after launch, the panel has its window and polished, laid-out views while it stays
// hidden; the summon after it behaves as any other.
TEST_F(ShelfWindowControllerTest, PreparingForTheFirstSummonShowsNothingAndChangesNoSummon) {
  QWidget& panel = *controller().window();
  // Qt creates a widget's native window lazily, so the attribute is still unset and the check
  // after preparing proves that the call did the work.
  EXPECT_FALSE(panel.testAttribute(Qt::WA_WState_Created));
  controller().prepareForFirstSummon();
  EXPECT_FALSE(controller().isVisible());
  EXPECT_TRUE(panel.testAttribute(Qt::WA_WState_Created)) << "the window exists before the first summon";
  const auto views = panel.findChildren<QWidget*>();
  ASSERT_FALSE(views.empty());
  // Polishing is checked on each descendant, since one left out would have its style work done
  // during the first summon.
  for (const QWidget* view : views) EXPECT_TRUE(view->testAttribute(Qt::WA_WState_Polished)) << view->metaObject()->className();
  // Equal sizes show that the layout has run, although the panel has not been shown.
  EXPECT_EQ(controller().shelfView()->size(), panel.size());

  controller().show(ShelfSummonSource::hotKey, {720, 600}, TransferOperation::copy);
  EXPECT_TRUE(controller().isVisible());
  EXPECT_EQ(controller().shelfView()->operation(), TransferOperation::copy);
  EXPECT_TRUE(eventually([&] { return panel.windowOpacity() == 1.0 && !isAnimating(); }));
  // Preparing a shown panel leaves it as it is.
  const QRect shown = panel.geometry();
  controller().prepareForFirstSummon();
  EXPECT_TRUE(controller().isVisible());
  EXPECT_EQ(panel.geometry(), shown);
}

// The second summon arrives while the first one's rise is still running. It has to end the
// animation and set full opacity itself, or the panel would stay half faded.
TEST_F(ShelfWindowControllerTest, SummoningAVisiblePanelKeepsItsOperationAndPlaysNoMotion) {
  controller().show(ShelfSummonSource::menu, {720, 600}, TransferOperation::move);
  controller().show(ShelfSummonSource::hotKey, {300, 300}, TransferOperation::copy);
  EXPECT_EQ(controller().shelfView()->operation(), TransferOperation::move);
  EXPECT_FALSE(isAnimating()) << "the first summon's rise gives way to the placement";
  EXPECT_EQ(controller().window()->windowOpacity(), 1.0);
}

TEST_F(ShelfWindowControllerTest, ReduceMotionPlacesAtOnceAndStopsTheShake) {
  reduceMotion = true;
  controller().show(ShelfSummonSource::shake, {720, 600}, TransferOperation::auto_);
  EXPECT_FALSE(isAnimating());
  const QPoint placed = controller().window()->pos();
  // The test calls the callback that the controller installed on the view, which reaches the
  // controller's handler without any real input.
  controller().shelfView()->onRequestShake();
  EXPECT_FALSE(isAnimating());
  EXPECT_EQ(controller().window()->pos(), placed);
}

TEST_F(ShelfWindowControllerTest, TheShakeEndsWhereItBeganAndNeedsAVisiblePanel) {
  // On a hidden panel the request is dropped: it neither shows the panel nor starts an animation.
  controller().shelfView()->onRequestShake();
  EXPECT_FALSE(controller().isVisible());
  EXPECT_FALSE(isAnimating());
  controller().show(ShelfSummonSource::shake, {720, 600}, TransferOperation::auto_);
  // The rise has to be over before the position is noted; otherwise the shake would be compared
  // with a point on the way up.
  ASSERT_TRUE(eventually([&] { return controller().window()->windowOpacity() == 1.0 && !isAnimating(); }));
  const QPoint placed = controller().window()->pos();
  controller().shelfView()->onRequestShake();
  // The shake is already running when the callback returns. Without this check the wait below
  // would pass even if no shake had started.
  EXPECT_TRUE(isAnimating());
  EXPECT_TRUE(eventually([&] { return !isAnimating(); }));
  EXPECT_EQ(controller().window()->pos(), placed);
}

TEST_F(ShelfWindowControllerTest, ManualFramesAreRememberedAndALayoutResetKeepsOnlyTheirOrigin) {
  // The frame is stored before the controller exists. Its top is 860, within the limit of 888, so
  // the menu summon can use it unchanged.
  ShelfWindowLayoutStore(preferences).save({40, 60, 700, 800});
  reduceMotion = true;
  controller().show(ShelfSummonSource::menu, {720, 600}, TransferOperation::auto_);
  EXPECT_EQ(controller().rememberedFrame(), (ShelfRect{40, 60, 700, 800}));
  EXPECT_EQ(controller().frame(), (ShelfRect{40, 60, 700, 800}));

  // A corner drag: the panel follows, nothing is saved until the drag ends.
  auto* view = controller().shelfView();
  view->onManualResize(ShelfResizeCorner::bottomRight, {40, 60, 700, 800}, {740, 60}, {840, 10});
  // The pointer went 100 right and 50 down, giving 800 by 850. With the top at 860 y would be 10,
  // so the frame is lifted to the margin at 12 and its top becomes 862.
  EXPECT_EQ(controller().frame(), (ShelfRect{40, 12, 800, 850}));
  EXPECT_EQ(controller().manualSizeOverride(), (ShelfSize{800, 850}));
  EXPECT_EQ(ShelfWindowLayoutStore(preferences).loadFrame(), (ShelfRect{40, 60, 700, 800}));
  view->onManualFrameChangeEnded({40, 12, 800, 850});
  EXPECT_EQ(ShelfWindowLayoutStore(preferences).loadFrame(), (ShelfRect{40, 12, 800, 850}));

  // The shelf emptied: the override goes, the remembered frame gets the default size.
  view->onLayoutResetRequested();
  EXPECT_EQ(controller().manualSizeOverride(), std::nullopt);
  // What is stored keeps the bottom-left origin (40, 12), not the top edge, so it differs from
  // where the panel itself ends up below.
  EXPECT_EQ(ShelfWindowLayoutStore(preferences).loadFrame(), (ShelfRect{40, 12, 500, 620}));
  // The panel is resized by this request. From the top at 862 the default height gives y = 862 -
  // 620 = 242.
  view->onPreferredSizeChanged();
  EXPECT_EQ(controller().frame(), (ShelfRect{40, 242, 500, 620})) << "the top edge stays";
}

TEST_F(ShelfWindowControllerTest, AWantedSizeAskedDuringTheRiseEndsAtThePlacedFrame) {
  controller().show(ShelfSummonSource::shake, {720, 300}, TransferOperation::auto_);
  // The expected frame comes from the same rule the controller uses, with no remembered frame
  // because the preferences are empty.
  const ShelfRect placed = Rules::summonFrame(ShelfSummonSource::shake, {720, 300}, std::nullopt,
                                              {ShelfRect{0, 0, 1440, 900}}, false);
  // Mid-rise: the panel is still below its place when the shelf asks for its size.
  ASSERT_TRUE(eventually([&] { return isAnimating() && controller().frame().y < placed.y; }));
  // If the new size were worked out from the frame at this moment, keeping its top edge would fix
  // the panel below its place. The target of the rise has to be used instead.
  controller().shelfView()->onPreferredSizeChanged();
  ASSERT_TRUE(eventually([&] { return !isAnimating(); }));
  EXPECT_EQ(controller().frame(), placed);
  EXPECT_EQ(controller().window()->windowOpacity(), 1.0);
}

TEST_F(ShelfWindowControllerTest, ACornerResizeIsRememberedAsTheFrameItLastAskedFor) {
  reduceMotion = true;
  controller().show(ShelfSummonSource::menu, {720, 600}, TransferOperation::auto_);
  auto* view = controller().shelfView();
  const ShelfRect start = controller().frame();
  // The drag starts at the bottom-right corner and goes 80 right and 40 down, so the panel grows
  // to 580 by 660, inside the limits.
  view->onManualResize(ShelfResizeCorner::bottomRight, start, {start.maxX(), start.minY()},
                       {start.maxX() + 80, start.minY() - 40});
  // The asked frame is read back from the panel, so the test holds whatever clamping was applied.
  const ShelfRect asked = controller().frame();
  // The window system's report of the frame lags one step behind: the asked frame is kept.
  view->onManualFrameChangeEnded({asked.x, asked.y + 1, asked.width, asked.height});
  EXPECT_EQ(ShelfWindowLayoutStore(preferences).loadFrame(), asked);
  EXPECT_EQ(controller().rememberedFrame(), asked);

  // A later move by the background reports its own end.
  view->onManualFrameChangeEnded({10, 20, asked.width, asked.height});
  // The asked frame replaces a report only once, for the end of its own resize. If it were kept
  // longer, this move would be saved at the old place.
  EXPECT_EQ(ShelfWindowLayoutStore(preferences).loadFrame(), (ShelfRect{10, 20, asked.width, asked.height}));
}

TEST_F(ShelfWindowControllerTest, StatusAndStoredItemsShowThePanelNearThePoint) {
  reduceMotion = true;
  controller().showStatus({720, 600}, "원본 파일이 없습니다");
  EXPECT_TRUE(controller().isVisible());
  // Centred on the point, x is 720 - 250 = 470; y is held by the top margin, 900 - 12 - 620 = 268.
  EXPECT_EQ(controller().frame(), (ShelfRect{470, 268, 500, 620})) << "above the point: no room below it";
  controller().window()->hide();
  // The panel was hidden just before, so this store counts as a new summon and its operation is
  // taken over. The omission count passed in comes back as the result.
  const int omissions = controller().storeSnapshot(testing::textSnapshot("scrap"), {200, 880}, TransferOperation::copy, 3);
  EXPECT_EQ(omissions, 3);
  EXPECT_EQ(controller().shelfView()->operation(), TransferOperation::copy);
  // Centring would give x = 200 - 250 = -50, so the left margin 12 applies. There is room below
  // the point, and y is 880 - 20 - 620 = 240.
  EXPECT_EQ(controller().frame(), (ShelfRect{12, 240, 500, 620}));
  controller().storeEntry(testing::textEntry("entry"), {200, 880}, TransferOperation::move, 0);
  EXPECT_EQ(controller().shelfView()->operation(), TransferOperation::copy) << "a visible panel keeps its operation";
  EXPECT_EQ(controller().shelfView()->items().size(), 2u);
}

TEST_F(ShelfWindowControllerTest, AShelfShownBesideTheGuideTakesTheMenusSizeAndSaysWhereTheGuideGoes) {
  reduceMotion = true;
  screens.setScreens({{"wide", {0, 0, 2560, 1440}, {0, 0, 2560, 1440}}});
  const ShelfRect wideGuide{790, 380, 980, 680};
  // The call shows the shelf but only returns the guide's frame; moving the guide is left to the
  // caller. Here the guide can stay where it is.
  auto placed = controller().showBesideGuide(wideGuide, {1266, 436, 504, 600}, TransferOperation::move);
  EXPECT_EQ(placed.stacking, Rules::Stacking::apart);
  EXPECT_EQ(placed.guide, wideGuide);
  EXPECT_TRUE(controller().isVisible());
  EXPECT_EQ(controller().shelfView()->operation(), TransferOperation::move);
  EXPECT_EQ(controller().frame(), (ShelfRect{1782, 440, 500, 620}));
  EXPECT_EQ(controller().manualSizeOverride(), (ShelfSize{500, 620}));

  // Hiding first makes the next call a new showing on the replaced screen, so the controller has
  // to look the screens up again.
  controller().window()->hide();
  screens.setScreens({{"main", {0, 0, 1440, 900}, {0, 0, 1440, 900}}});
  placed = controller().showBesideGuide({230, 98, 980, 704}, {706, 154, 504, 624}, TransferOperation::copy);
  EXPECT_EQ(placed.stacking, Rules::Stacking::shelfAbove);
  EXPECT_EQ(controller().frame(), (ShelfRect{928, 158, 500, 620}));
}

// A drop handed over unread (the tray icon's) is read off the GUI thread: nothing shows while it
// is, and when its rows land the landing hears their number first, then the hidden panel takes the
// drop's operation and shows near the drop point. Drops land in the order they were handed over.
TEST_F(ShelfWindowControllerTest, ADropHandedOverUnreadShowsThePanelNearThePointWhenItLands) {
  reduceMotion = true;
  std::vector<std::string> heard;
  // The name is captured by value because the callback runs long after the call that made it. It
  // records the visibility at the moment of landing, which is what proves the order of the steps.
  const auto landing = [&](const std::string& name) {
    return [&heard, name, this](std::size_t rows) {
      heard.push_back(name + " " + std::to_string(rows) + (controller().isVisible() ? " shown" : " hidden"));
    };
  };
  // The drop is passed as a function that makes the snapshot, so the reading can happen later and
  // elsewhere.
  controller().storeDropped([] { return testing::textSnapshot("first"); }, {200, 880}, TransferOperation::move,
                            landing("first"));
  controller().storeDropped([] { return testing::textSnapshot("second"); }, {720, 600}, TransferOperation::copy,
                            landing("second"));
  EXPECT_FALSE(controller().isVisible()) << "nothing shows before the rows land";
  EXPECT_TRUE(controller().shelfView()->items().empty());
  ASSERT_TRUE(eventually([&] { return !controller().shelfView()->hasPendingDrops(); }));
  // The first landing still finds the panel hidden, so the callback runs before the panel is
  // shown. The second finds it shown by the first drop, which also fixes the order of the two.
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1 hidden", "second 1 shown"}));
  EXPECT_TRUE(controller().isVisible());
  EXPECT_EQ(controller().shelfView()->operation(), TransferOperation::move) << "the first drop's, kept while visible";
  EXPECT_EQ(controller().frame(), (ShelfRect{470, 268, 500, 620})) << "near the last drop's point";
  std::vector<std::string> titles;
  for (const auto& entry : controller().shelfView()->entries()) titles.push_back(entry.snapshot.displayTitle());
  EXPECT_EQ(titles, (std::vector<std::string>{"first", "second"}));
}

// The three stages share one controller: an empty shelf, a refused confirmation and an accepted
// one.
TEST_F(ShelfWindowControllerTest, ClearingAsksFirstAndOnlyTheConfirmationClears) {
  reduceMotion = true;
  controller().show(ShelfSummonSource::menu, {720, 600}, TransferOperation::auto_);
  controller().clearItems();
  EXPECT_EQ(alertsShown, 0) << "an empty shelf just hides";
  EXPECT_FALSE(controller().isVisible());

  // Storing an item shows the panel again, so the refusal below can be seen to leave both the item
  // and the panel in place.
  controller().storeSnapshot(testing::textSnapshot("keep"), {720, 600}, TransferOperation::auto_, 0);
  controller().clearItems();
  EXPECT_EQ(alertsShown, 1);
  EXPECT_EQ(controller().shelfView()->items().size(), 1u);
  EXPECT_TRUE(controller().isVisible());
  // Under the pointer (720, 300 from the top): centred on it, 20 points below.
  EXPECT_EQ(alertPosition.y(), 320);

  // The lambda reads this flag when the question is asked, so the answer changes without building
  // a new controller.
  confirmsClear = true;
  controller().clearItems();
  EXPECT_EQ(alertsShown, 2);
  EXPECT_TRUE(controller().shelfView()->items().empty());
  EXPECT_FALSE(controller().isVisible());
}

TEST_F(ShelfWindowControllerTest, TheSnapshotIsWrittenOnlyWhileThePanelShows) {
  const testing::TemporaryFolder folder;
  // A hidden panel makes the call do nothing, and no empty file is left behind.
  controller().writeSnapshot(folder.path());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "shelf.png"));
  reduceMotion = true;
  controller().show(ShelfSummonSource::menu, {720, 600}, TransferOperation::auto_);
  controller().writeSnapshot(folder.path());
  // This overload of file_size throws if the file is missing, so the line fails the test for an
  // absent file as well as for an empty one.
  EXPECT_GT(std::filesystem::file_size(folder.path() / "shelf.png"), 0u);
}

TEST_F(ShelfWindowControllerTest, ForwardedCallbacksReachTheShelfView) {
  std::vector<std::string> statuses;
  controller().setOnStatusMessage([&](const std::string& text) { statuses.push_back(text); });
  std::size_t reported = 0;
  controller().setOnEntriesChanged([&](const std::vector<ShelfEntry>& entries) { reported = entries.size(); });
  controller().showStatus({720, 600}, "알림");
  controller().storeSnapshot(testing::textSnapshot("a"), {720, 600}, TransferOperation::auto_, 0);
  // Exactly one message is expected: storing a snapshot with no omissions must not add a status of
  // its own.
  EXPECT_EQ(statuses, std::vector<std::string>{"알림"});
  EXPECT_EQ(reported, 1u);
}

}  // namespace
}  // namespace trovane
