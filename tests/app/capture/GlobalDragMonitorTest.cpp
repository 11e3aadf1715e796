/*
 * Drives a global drag monitor with fakes for the pointer, drag selection, frontmost application
 * and screens, and checks when a left-right shake during a drag is reported. A typical test
 * presses the fake pointer, lets a drag owner take over the selection, sends timed samples,
 * releases, and compares the recorded callback names. The press has to come before the takeover,
 * because only a selection change made during a press counts as that press's drag. The remaining
 * tests cover the choice of event source, the status texts, the readability of offered types and
 * the modifier mapping.
 */
#include "app/capture/DragOfferReadability.h"
#include "app/capture/GlobalDragMonitor.h"
#include "core/model/AppLocalization.h"
#include "platform/fake/FakeDragSelection.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakeGlobalPointerSource.h"
#include "platform/fake/FakeLogger.h"
#include "platform/fake/FakeScreenSpace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovane {
namespace {

using Source = FakeGlobalPointerSource::Running;

// The primary screen sits below another one, so its top is not at y = 0: the flip must use its
// real bottom edge (y 1100 in window-system coordinates).
const WindowSystemRect primaryGeometry{0, 200, 1440, 900};

// An offer that passes the readability gate, so a test that uses it and still sees no shake was
// refused for some other reason.
DragOffer textDrag() { return {.hasOwner = true, .typesKnown = true, .types = {"text/plain", "UTF8_STRING"}}; }

class GlobalDragMonitorTest : public ::testing::Test {
 protected:
  GlobalDragMonitorTest() {
    screens.setScreens({{"primary", primaryGeometry, primaryGeometry}, {"above", {0, 0, 1440, 200}, {0, 0, 1440, 200}}});
    clock = 100;
  }

  // Built on the first call, so a test can set up the fakes beforehand. Later calls return the
  // same monitor, which is what lets a second start meet the state left by the first.
  GlobalDragMonitor& monitor() {
    if (!monitor_) {
      monitor_.emplace(
          DragOfferReadability::gate(selection),
          [this](ShelfPoint point, TransferOperation operation) {
            // The three callbacks write to one list, so tests can check their order as well as
            // their number. Only a shake also records its point and operation.
            calls.push_back("shake");
            shakePoints.push_back(point);
            operations.push_back(operation);
          },
          [this](ShelfPoint, TransferOperation) { calls.push_back("changed"); }, [this] { calls.push_back("ended"); },
          GlobalDragMonitor::Services{.pointer = pointer,
                                      .frontmost = frontmost,
                                      .screens = screens,
                                      .logger = logger,
                                      .dragSelection = &selection});
    }
    return *monitor_;
  }

  // The assertion needs a void function, and a fatal failure leaves only this helper: the calling
  // test carries on after it.
  void start() { ASSERT_TRUE(monitor().start(false).isRunning()); }

  // Four samples 0.1 s apart, 30 points left and right: three strokes, two turns, 90 points.
  void shake(double x = 300, double y = 500, ModifierKeys modifiers = {}) {
    // The clock moves before each sample, so the first comes 0.1 s after the press. With the
    // defaults and a clock of 100, x runs 300, 270, 300, 270 at times 100.1 to 100.4, ending 30
    // points left of the start.
    for (const double dx : {0.0, -30.0, 0.0, -30.0}) {
      clock += 0.1;
      pointer.drag({x + dx, y}, modifiers);
    }
  }

  int count(const std::string& name) const { return int(std::count(calls.begin(), calls.end(), name)); }

  FakeGlobalPointerSource pointer;
  FakeDragSelection selection;
  FakeFrontmostApplication frontmost;
  FakeScreenSpace screens;
  FakeLogger logger;
  // The time of the events the fake source sends.
  double& clock = pointer.now;
  // Callback names in the order they arrived. Tests that loop over cases clear it themselves,
  // since the fixture is built once per test and not once per case.
  std::vector<std::string> calls;
  std::vector<ShelfPoint> shakePoints;
  std::vector<TransferOperation> operations;

 private:
  // Declared last so that it is destroyed first, while the fakes and the lists its callbacks write
  // to still exist.
  std::optional<GlobalDragMonitor> monitor_;
};

// The shake is held back until the drag has been reported as moving, so "changed" comes first.
// With no modifier keys held the operation is a move.
TEST_F(GlobalDragMonitorTest, AShakeDuringARealDragReportsTheMovementThenTheShakeAndOneEnd) {
  start();
  pointer.press({300, 500});
  selection.takeOver(textDrag());
  shake();
  ASSERT_EQ(calls, (std::vector<std::string>{"changed", "shake"}));
  EXPECT_EQ(operations, std::vector<TransferOperation>{TransferOperation::move});
  // The last sample (x 270, y 500) flipped about the primary screen's bottom edge (1100).
  EXPECT_EQ(shakePoints.front(), (ShelfPoint{270, 600}));

  // The rest of the press is movement of the summoned drag, however it shakes.
  shake();
  // The first shake gave one "changed"; each of the four samples of the second gives another,
  // making five, and none of them summons again.
  EXPECT_EQ(count("shake"), 1);
  EXPECT_EQ(count("changed"), 5);
  // The second release has no press to end, so it must not add another "ended".
  pointer.release({270, 500});
  pointer.release({270, 500});
  EXPECT_EQ(count("ended"), 1);
  EXPECT_EQ(calls.back(), "ended");
}

// A refused shake must not use up the press: once the selection changes hands during it, the next
// shake is reported and the release gives its one end.
TEST_F(GlobalDragMonitorTest, AShakeWithoutADragIsRefusedAndALaterDragInTheSamePressStillSummons) {
  start();
  selection.takeOver(textDrag());  // before the press: not this press's drag
  pointer.press({300, 500});
  shake();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(selection.offerReads, 0) << "an unchanged count reads no offer";

  selection.takeOver(textDrag());
  clock += 1;  // past the cool-down of nothing: the detector started afresh
  shake();
  EXPECT_EQ(calls, (std::vector<std::string>{"changed", "shake"}));
  EXPECT_EQ(selection.offerReads, 1);
  pointer.release({270, 500});
  EXPECT_EQ(count("ended"), 1);
}

// A press refused once stays refused until its release, which then reports no end either. The
// second shake in each round proves this, as by then the modifiers, the drag-out flag and the
// frontmost application have been cleared.
TEST_F(GlobalDragMonitorTest, PressesThatMustNotSummonReportNothingToTheirEnd) {
  struct Case {
    const char* name;
    ModifierKeys atPress;
    ModifierKeys duringShake;
    bool selfDrag;
    std::optional<FrontmostApplication> frontmost;
    DragOffer offer;
  };
  // Each row departs from an acceptable drag in one respect, so a failure points to one rule. The
  // process name "gnome-screensho" has 15 characters, the length to which Linux cuts a command
  // name.
  const Case cases[] = {
      {"command and shift at the press", ModifierKeys::super | ModifierKeys::shift, {}, false, {}, textDrag()},
      {"command and shift during the drag", {}, ModifierKeys::super | ModifierKeys::shift, false, {}, textDrag()},
      {"our own drag-out", {}, {}, true, {}, textDrag()},
      {"a screenshot tool by identifier", {}, {}, false, FrontmostApplication{"Gnome-Screenshot", "gnome-screensho"}, textDrag()},
      {"a screenshot tool by process name", {}, {}, false, FrontmostApplication{std::nullopt, "xfce4-ScreenShot"}, textDrag()},
      {"a drag of nothing readable", {}, {}, false, {}, DragOffer{.hasOwner = true, .typesKnown = true, .types = {"XdndDirectSave0"}}},
      {"a drag whose owner is gone", {}, {}, false, {}, DragOffer{}},
  };
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    frontmost.application = c.frontmost;
    // This flag is static and so shared by every monitor in the process. It has to be false again
    // before the test ends, or it would affect tests that run later.
    GlobalDragMonitor::isSelfDragActive = c.selfDrag;
    pointer.press({300, 500}, c.atPress);
    selection.takeOver(c.offer);
    shake(300, 500, c.duringShake);
    // Released keys and a finished drag-out do not revive an ignored press.
    GlobalDragMonitor::isSelfDragActive = false;
    frontmost.application.reset();
    clock += 1;
    shake();
    pointer.release({300, 500});
    EXPECT_TRUE(calls.empty());
  }
  // The next press behaves normally.
  calls.clear();
  // Shows that the refusals above leave nothing behind: an ordinary press on the same monitor
  // summons again.
  pointer.press({300, 500});
  selection.takeOver(textDrag());
  shake();
  EXPECT_EQ(calls, (std::vector<std::string>{"changed", "shake"}));
}

// Both cases trace the same path and differ only in event times. The five samples span 0.4 s in
// the first case and 3.2 s in the second, while the test itself runs without waiting.
TEST_F(GlobalDragMonitorTest, AShakeIsJudgedByTheTimesItsEventsHappenedNotByWhenTheyAreHandled) {
  start();
  struct Case {
    const char* name;
    double strokeSeconds;
    int shakes;
  };
  // Handed over back to back, as a busy GUI thread gets them: only their own times count.
  const Case cases[] = {{"a stroke every 0.1 s is a shake", 0.1, 1}, {"a stroke every 0.8 s is not", 0.8, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    pointer.press({300, 500});
    selection.takeOver(textDrag());
    for (const double dx : {0.0, -30.0, 0.0, -30.0, 0.0}) {
      clock += c.strokeSeconds;
      pointer.drag({300 + dx, 500});
    }
    pointer.release({300, 500});
    EXPECT_EQ(count("shake"), c.shakes);
    // Puts a second between the cases, so the samples of one press do not run on into the next.
    clock += 1;
  }
}

// Two samples are not yet a candidate, so neither the application nor the offer is read. By the
// fourth each has been read exactly once, which keeps those lookups off the path of ordinary
// pointer movement.
TEST_F(GlobalDragMonitorTest, TheFrontmostApplicationIsReadOnlyForACandidate) {
  start();
  pointer.press({300, 500});
  selection.takeOver(textDrag());
  clock += 0.1;
  pointer.drag({330, 500});
  clock += 0.1;
  pointer.drag({300, 500});
  EXPECT_EQ(frontmost.reads, 0);
  EXPECT_EQ(selection.offerReads, 0);
  clock += 0.1;
  pointer.drag({330, 500});
  clock += 0.1;
  pointer.drag({300, 500});
  EXPECT_EQ(frontmost.reads, 1);
  EXPECT_EQ(selection.offerReads, 1);
}

TEST_F(GlobalDragMonitorTest, StartChoosesTheSourceAndStopLeavesNothingRunning) {
  struct Case {
    const char* name;
    bool access;
    bool preferred;
    bool fallback;
    GlobalDragMonitorStartResult expected;
    Source running;
  };
  using Result = GlobalDragMonitorStartResult;
  using EventSource = GlobalDragMonitorEventSource;
  // Without access the start fails even though both sources are available, so access matters for
  // the fallback too and not just for the preferred source.
  const Case cases[] = {
      {"preferred", true, true, true, Result::running(EventSource::eventTap()), Source::preferred},
      {"fallback", true, false, true, Result::running(EventSource::appKitFallback(true)), Source::fallback},
      {"neither", true, false, false, Result::eventTapUnavailable(), Source::none},
      {"no access", false, true, true, Result::eventTapUnavailable(), Source::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pointer.access = c.access;
    pointer.preferredAvailable = c.preferred;
    pointer.fallbackAvailable = c.fallback;
    // Whatever an earlier start installed goes first.
    pointer.access = true;
    pointer.preferredAvailable = true;
    // Starts with everything allowed, so the start under test has a running source to replace. In
    // the two failing rows this shows that the earlier source is gone and not left running.
    ASSERT_TRUE(monitor().start(false).isRunning());
    pointer.access = c.access;
    pointer.preferredAvailable = c.preferred;
    EXPECT_EQ(monitor().start(false), c.expected);
    EXPECT_EQ(pointer.running(), c.running);
    // The selection is watched only while a source runs, so a failed start must end the watch
    // begun by the earlier one.
    EXPECT_EQ(selection.isWatching(), c.expected.isRunning());
    monitor().stop();
    EXPECT_FALSE(pointer.isRunning());
    EXPECT_FALSE(selection.isWatching());
  }
}

// The second start stops the first source before its own takes over, hence two starts and one
// stop.
TEST_F(GlobalDragMonitorTest, StartingTwiceLeavesOneSourceAndForgetsThePress) {
  start();
  pointer.press({300, 500});
  selection.takeOver(textDrag());
  start();
  EXPECT_EQ(pointer.startCount, 2);
  EXPECT_EQ(pointer.stopCount, 1);
  EXPECT_TRUE(pointer.isRunning());
  // The drag that began before the restart has no mouse-down any more: its shake fails the gate.
  shake();
  EXPECT_TRUE(calls.empty());
}

TEST_F(GlobalDragMonitorTest, StartResultsSayTheirStatusLine) {
  using Result = GlobalDragMonitorStartResult;
  using EventSource = GlobalDragMonitorEventSource;
  {
    // The inner block ends the English override before the Korean one is created, so the two never
    // overlap.
    const AppLocalization::OverrideLanguage english(AppLanguage::english);
    EXPECT_EQ(Result::running(EventSource::eventTap()).userMessage(), "Detection running");
  }
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  EXPECT_EQ(Result::running(EventSource::eventTap()).userMessage(), "감지 실행 중");
  // The argument decides whether a hint follows: false adds advice to choose "restart detection"
  // if shakes are missed, true gives the plain status.
  EXPECT_EQ(Result::running(EventSource::appKitFallback(true)).userMessage(), "대체 감지 실행 중");
  EXPECT_EQ(Result::running(EventSource::appKitFallback(false)).userMessage(),
            "대체 감지 실행 중 · 흔들기를 놓치면 ‘감지 다시 시작’을 고르십시오");
  // The text says that detection is blocked and the fallback is unavailable too, and that shaking
  // needs an X11 session with the XInput or RECORD extension.
  EXPECT_EQ(Result::eventTapUnavailable().userMessage(),
            "이벤트 감지가 막혔고 대체 감지도 사용할 수 없습니다. 흔들기에는 XInput 또는 RECORD 확장이 있는 X11 세션이 필요합니다.");
  EXPECT_EQ(Result::runLoopSourceUnavailable().userMessage(),
            "이벤트 감지를 연결하지 못했습니다. Trovane을 다시 실행하십시오.");
  EXPECT_FALSE(Result::runLoopSourceUnavailable().isRunning());
}

TEST(DragOfferReadabilityTest, ReadabilityComesFromTheOfferedTypes) {
  struct Case {
    const char* name;
    DragOffer offer;
    bool readable;
  };
  // Unknown types and an empty list are different answers: an owner that does not tell gets the
  // benefit of the doubt, while a known list with nothing usable is refused. One usable type is
  // enough, so "TARGETS" beside "UTF8_STRING" does no harm.
  const Case cases[] = {
      {"no owner", {}, false},
      {"an owner that refuses to tell", {.hasOwner = true, .typesKnown = false, .types = {}}, true},
      {"files", {.hasOwner = true, .typesKnown = true, .types = {"text/uri-list"}}, true},
      {"an X text target only", {.hasOwner = true, .typesKnown = true, .types = {"TARGETS", "UTF8_STRING"}}, true},
      {"text with a charset", {.hasOwner = true, .typesKnown = true, .types = {"text/plain;charset=utf-8"}}, true},
      {"an image", {.hasOwner = true, .typesKnown = true, .types = {"image/png"}}, true},
      {"only protocol targets", {.hasOwner = true, .typesKnown = true, .types = {"TARGETS", "TIMESTAMP", "MULTIPLE"}}, false},
      {"only a direct save", {.hasOwner = true, .typesKnown = true, .types = {"XdndDirectSave0", "application/octet-stream"}}, false},
      {"an empty type list", {.hasOwner = true, .typesKnown = true, .types = {}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DragOfferReadability::isReadable(c.offer), c.readable) << c.name;
  }
}

// Super stands for command and Alt for option, so the drag rules can keep one set of flags
// whatever the desktop calls its keys.
TEST(GlobalDragMonitorModifiersTest, DesktopModifierKeysBecomeTheDragRulesFlags) {
  EXPECT_EQ(GlobalDragMonitor::modifierFlags({}), DragMonitorModifierFlags{});
  EXPECT_EQ(GlobalDragMonitor::modifierFlags(ModifierKeys::super), DragMonitorModifierFlags::command);
  EXPECT_EQ(GlobalDragMonitor::modifierFlags(ModifierKeys::alt), DragMonitorModifierFlags::option);
  EXPECT_EQ(GlobalDragMonitor::modifierFlags(ModifierKeys::control | ModifierKeys::shift),
            DragMonitorModifierFlags::control | DragMonitorModifierFlags::shift);
}

}  // namespace
}  // namespace trovane
