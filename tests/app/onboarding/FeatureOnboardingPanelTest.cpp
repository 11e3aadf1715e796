// The guide window's controller: opening at a clamped page, bringing an open guide back with
// fresh settings, and the window's half of practice mode under a manual clock, manual timers and
// a mouse the test presses and releases.
#include "app/onboarding/FeatureOnboardingPanel.h"

#include "core/model/AppLocalization.h"
#include "tests/app/capture/ManualTimers.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>

namespace trovane {
namespace {

// Runs the panel without real time or a real mouse. The panel reads the pressed buttons and the
// clock through callbacks into this fixture and gets its timers from a factory, so a test changes
// a field and then ticks. The counters record the panel's callbacks.
class FeatureOnboardingPanelTest : public ::testing::Test {
 protected:
  FeatureOnboardingPanelTest() {
    panel.onFinish = [this] { ++finishes; };
    panel.onPracticeTimeout = [this] { ++timeouts; };
    panel.onPracticeWillRestore = [this] { ++restores; };
  }

  // One tick of the running timers at the given time.
  void tickAt(double time) {
    // The clock is set first because the panel reads it while the timers fire.
    now = time;
    timers.tick();
  }
  // False both when the guide is merely hidden and when it has ended; tests that need the
  // difference check panel.panel() as well.
  bool guideOnScreen() const { return panel.panel() && panel.panel()->isVisible(); }
  void closeWindow() {
    // Delivers the close event synchronously, as a click on the close box would. A guide must be
    // open, since the event needs a receiver.
    QCloseEvent close;
    QCoreApplication::sendEvent(panel.panel(), &close);
  }

  // Declared before the panel so that Korean is active while the panel is built and used; the
  // literal window title checked below depends on it.
  AppLocalization::OverrideLanguage korean{AppLanguage::korean};
  testing::ManualTimers timers;
  double now = 100;
  // Zero means no button is held.
  int buttons = 0;
  int finishes = 0;
  int timeouts = 0;
  int restores = 0;
  // Declared last and so destroyed first: its callbacks use the fields above for as long as it
  // lives.
  FeatureOnboardingPanel panel{FeatureOnboardingPanel::Services{
      [this] { return buttons; }, [this] { return now; }, timers.factory()}};
};

TEST_F(FeatureOnboardingPanelTest, OpensAtTheAskedPageClampedToTheFourPages) {
  const struct {
    const char* name;
    int asked;
    int shown;
  } cases[] = {{"below", -1, 0}, {"first", 0, 0}, {"third", 2, 2}, {"beyond", 7, 3}};
  for (const auto& c : cases) {
    panel.show(c.asked, OnboardingSettings{});
    ASSERT_TRUE(panel.content()) << c.name;
    EXPECT_EQ(panel.content()->step(), c.shown) << c.name;
    EXPECT_EQ(panel.content()->demoStep(), c.shown) << c.name;
    EXPECT_TRUE(guideOnScreen()) << c.name;
    EXPECT_EQ(panel.panel()->windowTitle().toStdString(), "Trovane 사용법");
    // Each round has to end the guide, because show() on an open guide keeps the current page and
    // the next case would not be tested.
    closeWindow();
    EXPECT_FALSE(panel.panel()) << c.name;
  }
  EXPECT_EQ(finishes, 4);
}

TEST_F(FeatureOnboardingPanelTest, AnOpenGuideKeepsItsPageAndTakesTheNewSettings) {
  panel.show(1, OnboardingSettings{});
  // Kept to prove that the second show() reuses this window instead of building another.
  QWidget* window = panel.panel();
  OnboardingSettings fresh;
  fresh.practiceStatus = "새 상태";
  fresh.hotkey = ShelfSummonHotKey::functionKey(9);
  panel.show(2, fresh);
  EXPECT_EQ(panel.panel(), window);
  // Page 2 was asked for, but an open guide stays on page 1; only the settings are taken over.
  EXPECT_EQ(panel.content()->step(), 1);
  EXPECT_EQ(panel.content()->settings(), fresh);
}

TEST_F(FeatureOnboardingPanelTest, FitsIntoTheVisibleFrameWithTwelvePointInsets) {
  // A 1280 by 720 visible frame: the width stays, the height is cut to 696, centred.
  EXPECT_EQ(FeatureOnboardingPanel::fittedFrame(QRect(0, 0, 1280, 720), QSize(980, 708)), QRect(150, 12, 980, 696));
  // Room enough: unchanged size, centred on the frame (which need not start at the origin).
  EXPECT_EQ(FeatureOnboardingPanel::fittedFrame(QRect(100, 30, 1440, 870), QSize(980, 680)),
            QRect(100 + 230, 30 + 95, 980, 680));
  // A small screen cuts both axes.
  EXPECT_EQ(FeatureOnboardingPanel::fittedFrame(QRect(0, 0, 800, 600), QSize(980, 680)), QRect(12, 12, 776, 576));
}

TEST_F(FeatureOnboardingPanelTest, PracticeHidesTheGuideAndTimesOutOnceAfterFifteenSeconds) {
  panel.show(0, OnboardingSettings{});
  panel.beginPractice();
  EXPECT_FALSE(guideOnScreen());
  EXPECT_TRUE(panel.panel()) << "the guide stays open while hidden";
  EXPECT_FALSE(panel.content()->isDemoPresenting());
  ASSERT_EQ(timers.runningCount(), 1u);
  EXPECT_EQ(timers.last().interval, std::chrono::milliseconds(15000));
  // A manual tick fires the running timer whatever its interval, so this single call stands for
  // the fifteen seconds; the interval itself is checked above.
  timers.tick();
  EXPECT_EQ(timeouts, 1);
  timers.tick(3);
  EXPECT_EQ(timeouts, 1) << "a time-out fires once";
  EXPECT_EQ(timers.runningCount(), 0u);
}

TEST_F(FeatureOnboardingPanelTest, AResultEndsTheTimeOut) {
  panel.show(0, OnboardingSettings{});
  panel.beginPractice();
  // A held button keeps the result waiting, which separates the two effects: the time-out stops as
  // soon as the result is known, while the guide comes back only after the release.
  buttons = 1;
  panel.showPracticeResultWhenReleased(0.0);
  EXPECT_FALSE(panel.isPracticeTimeoutRunning());
  buttons = 0;
  timers.tick(5);
  EXPECT_EQ(timeouts, 0);
  EXPECT_EQ(restores, 1);
}

TEST_F(FeatureOnboardingPanelTest, WithoutSettleTheGuideReturnsAtOnceWhenNoButtonIsHeld) {
  panel.show(0, OnboardingSettings{});
  panel.beginPractice();
  // Starting practice has already made the time-out timer, so the check below compares with this
  // count rather than with zero.
  const auto made = timers.madeCount();
  panel.showPracticeResultWhenReleased(0.0);
  EXPECT_EQ(restores, 1);
  EXPECT_TRUE(guideOnScreen());
  EXPECT_TRUE(panel.content()->isDemoPresenting());
  EXPECT_EQ(timers.madeCount(), made) << "no release poll was started";
  EXPECT_EQ(timers.runningCount(), 0u);
}

TEST_F(FeatureOnboardingPanelTest, WithoutSettleAHeldButtonDelaysTheReturnToTheFirstTickAfterRelease) {
  panel.show(0, OnboardingSettings{});
  panel.beginPractice();
  buttons = 1;
  panel.showPracticeResultWhenReleased(0.0);
  ASSERT_TRUE(panel.isAwaitingRelease());
  EXPECT_EQ(timers.last().interval, std::chrono::milliseconds(100));
  tickAt(1.0);
  tickAt(1.1);
  EXPECT_EQ(restores, 0);
  buttons = 0;
  // With no settle time, the tick that first sees the button up also brings the guide back.
  tickAt(1.2);
  EXPECT_EQ(restores, 1);
  EXPECT_TRUE(guideOnScreen());
  EXPECT_FALSE(panel.isAwaitingRelease());
}

TEST_F(FeatureOnboardingPanelTest, TheSettleTimeCountsFromTheFirstReleasedTickAndARepressRestartsIt) {
  panel.show(0, OnboardingSettings{});
  panel.beginPractice();
  buttons = 1;  // still dragging after the shake
  panel.showPracticeResultWhenReleased(0.8);
  tickAt(10.0);
  buttons = 0;
  // The first tick that sees the button up starts the settle time, not the release itself, so the
  // 0.8 s count from 10.1.
  tickAt(10.1);  // the release mark
  tickAt(10.5);
  EXPECT_EQ(restores, 0) << "0.4 s after the mark";
  buttons = 1;  // pressed again: the wait starts over
  // The button is polled, so a tick must see the new press for it to count. It discards the mark
  // at 10.1; otherwise the tick at 20.0 would be 9.9 s past that mark and would restore the guide
  // at once.
  tickAt(10.6);
  buttons = 0;
  tickAt(20.0);  // a new mark
  tickAt(20.5);
  EXPECT_EQ(restores, 0) << "0.5 s after the new mark";
  tickAt(20.8);
  EXPECT_EQ(restores, 1) << "0.8 s after the new mark";
  EXPECT_TRUE(guideOnScreen());
  EXPECT_FALSE(panel.isAwaitingRelease());
}

TEST_F(FeatureOnboardingPanelTest, ShowingTheGuideDuringAnAttemptCancelsTheTimeOut) {
  panel.show(0, OnboardingSettings{});
  panel.beginPractice();
  // Bringing the guide back by hand ends the attempt, so the ticks below find no time-out left to
  // fire.
  panel.show(2, OnboardingSettings{});
  EXPECT_TRUE(guideOnScreen());
  EXPECT_TRUE(panel.content()->isDemoPresenting());
  timers.tick(3);
  EXPECT_EQ(timeouts, 0);
}

TEST_F(FeatureOnboardingPanelTest, AResultAfterTheGuideEndedDoesNothing) {
  panel.show(0, OnboardingSettings{});
  panel.beginPractice();
  // Ends the guide while practice has it hidden, so the result that follows has no window to
  // return to.
  closeWindow();
  const auto made = timers.madeCount();
  panel.showPracticeResultWhenReleased(0.8);
  EXPECT_EQ(timers.madeCount(), made);
  EXPECT_FALSE(panel.restorePracticeResultIfReleased());
  EXPECT_EQ(restores, 0);
  EXPECT_EQ(timeouts, 0);
}

TEST_F(FeatureOnboardingPanelTest, EachOpenedGuideFinishesExactlyOnce) {
  panel.show(0, OnboardingSettings{});
  closeWindow();
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(panel.panel());
  EXPECT_FALSE(panel.content());

  panel.show(3, OnboardingSettings{});
  FeatureOnboardingView* content = panel.content();
  // Taken before the click, because panel.panel() is null once the guide has ended. The window
  // object itself must survive the click for the second close event to be delivered.
  QWidget* window = panel.panel();
  content->skipButton()->click();
  EXPECT_EQ(finishes, 2);
  // The close box of the same window after the skip button: no second end.
  QCloseEvent close;
  QCoreApplication::sendEvent(window, &close);
  EXPECT_EQ(finishes, 2);
  EXPECT_FALSE(panel.panel());
}

TEST_F(FeatureOnboardingPanelTest, TheCloseBoxRefusesTheCloseAndEndsTheGuide) {
  panel.show(0, OnboardingSettings{});
  QCloseEvent close;
  QCoreApplication::sendEvent(panel.panel(), &close);
  // A QCloseEvent starts out accepted, so this shows that the handler refused it. The guide ends
  // through the controller rather than through Qt's own closing.
  EXPECT_FALSE(close.isAccepted());
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(panel.panel());
}

TEST_F(FeatureOnboardingPanelTest, PageChangesAndActionsReachTheOwner) {
  std::vector<int> steps;
  std::vector<OnboardingAction> actions;
  panel.onStep = [&](int step) { steps.push_back(step); };
  panel.onAction = [&](const OnboardingAction& action) { actions.push_back(action); };
  panel.show(0, OnboardingSettings{});
  panel.content()->nextButton()->click();
  panel.content()->nextButton()->click();
  panel.content()->backButton()->click();
  // Opening at page 0 reports nothing; the list holds just the three moves made with the buttons.
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 1}));
  // Two steps lead from page 1 to page 3, the last one, where the next button ends the guide
  // instead of turning the page.
  panel.content()->next();
  panel.content()->next();
  panel.content()->openShelfButton()->click();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_TRUE(actions[0].as<OnboardingAction::OpenShelf>());
  panel.content()->nextButton()->click();
  EXPECT_EQ(finishes, 1) << "the last page's button ends the guide";
}

TEST_F(FeatureOnboardingPanelTest, StopTimersCancelsBothTimersAndTheScene) {
  panel.show(0, OnboardingSettings{});
  panel.beginPractice();
  // Showing the guide again restarts its demo, so stopTimers() has a running scene to stop.
  panel.show(0, OnboardingSettings{});
  panel.stopTimers();
  EXPECT_EQ(timers.runningCount(), 0u);
  EXPECT_FALSE(panel.content()->isDemoPresenting());
  EXPECT_TRUE(guideOnScreen()) << "the window itself is left alone";
}

}  // namespace
}  // namespace trovane
