// The application's side of the guide: when it opens and where, the snapshot it shows, the
// actions it sends, practice mode with a real result or a time-out, the access poll and the
// permission panel, over a recording application and manual timers.
#include "app/onboarding/OnboardingCoordinator.h"

#include "app/preferences/EphemeralTrovanePreferences.h"
#include "core/model/AppLocalization.h"
#include "tests/app/capture/ManualTimers.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>

#include <optional>
#include <string>
#include <vector>

namespace trovane {
namespace {

// The expected texts are spelled out here instead of being read from the coordinator, so a change
// of wording there shows up as a failure.
constexpr const char* shakeResult = "실제 흔들기로 선반이 나타났습니다.";
constexpr const char* hotkeyResult = "실제 소환 단축키 입력을 받았습니다.";
constexpr const char* noInputResult = "아직 입력을 감지하지 못했습니다. 설정을 확인한 뒤 다시 시도하십시오.";
constexpr const char* practiceInstructions =
    "파일을 잡고 흔들거나 선택한 소환 키를 누릅니다. 입력이 없으면 15초 후 안내로 돌아옵니다.";
constexpr const char* cannotPractise = "실습하려면 흔들기 권한을 허용하거나 사용할 수 있는 단축키를 선택하십시오.";
constexpr const char* relaunchFailed =
    "Trovane을 다시 열지 못했습니다. 트레이 아이콘에서 Trovane을 종료한 뒤 직접 다시 여십시오.";

// What the coordinator asked of the application, in order.
struct RecordingApplication {
  // The hooks read these fields when they are called, so a test may change them after make() and
  // the coordinator sees the new value at its next question.
  OnboardingCoordinator::ApplicationState state;
  bool access = true;
  // A relaunch fails unless a test says otherwise. No process is started in either case.
  bool relaunches = false;
  std::vector<std::string> calls;
  std::vector<std::string> results;
  std::vector<std::string> announcements;

  // The hooks capture this object by pointer, so it must stay in place and outlive the coordinator
  // that holds them.
  OnboardingCoordinator::Application hooks() {
    OnboardingCoordinator::Application application;
    // The fixed names are built in place: GCC 12 at -O3 takes the move of a temporary string
    // longer than its short buffer for an overread (a false positive, gone in GCC 13).
    application.state = [this] { return state; };
    application.inputMonitoringAccess = [this] { return access; };
    application.hideShelf = [this] { calls.emplace_back("hide shelf"); };
    application.openShelf = [this] { calls.emplace_back("open shelf"); };
    // Both flags go into the recorded text: a request for access adds " asking", showing the
    // outcome in the shelf adds " in shelf", and a quiet restart is the bare "restart monitor".
    application.restartMonitor = [this](bool request, bool surface) {
      calls.push_back(std::string("restart monitor") + (request ? " asking" : "") + (surface ? " in shelf" : ""));
    };
    application.selectSummonHotKey = [this](const ShelfSummonHotKey& key) { calls.push_back("hot key " + key.storedValue()); };
    application.toggleClipboardCapture = [this] { calls.emplace_back("toggle clipboard"); };
    application.toggleScreenshotCapture = [this] { calls.emplace_back("toggle screenshots"); };
    application.toggleLaunchAtLogin = [this] { calls.emplace_back("toggle login"); };
    application.openSystemSettings = [this](const std::string& url) { calls.push_back("settings " + url); };
    application.startAutoCaptureWatchers = [this] { calls.emplace_back("start watchers"); };
    application.relaunchApplication = [this] {
      calls.emplace_back("relaunch");
      return relaunches;
    };
    application.showResult = [this](const std::string& text) { results.push_back(text); };
    application.announce = [this](const std::string& text) { announcements.push_back(text); };
    return application;
  }
  // Compares whole strings, so counting "restart monitor" leaves out the restarts recorded with "
  // asking" or " in shelf".
  int count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
};

// A test prepares the preferences and the application, builds the coordinator with make(), then
// drives it by actions, timer ticks and input reports. Buttons and clock are plain fields that the
// guide reads through its services. The guide and the access poll have separate timers, so a test
// can move one without the other.
class OnboardingCoordinatorTest : public ::testing::Test {
 protected:
  // Defaults to a new user outside QA. The configuration's two flags are the QA run and live
  // input, in that order. A second call destroys the coordinator of the first and starts afresh on
  // the same preferences.
  void make(std::optional<bool> existingInstallation = false, OnboardingCoordinator::Configuration configuration = {}) {
    coordinator.emplace(preferences, existingInstallation, configuration, application.hooks(),
                        FeatureOnboardingPanel::Services{[this] { return buttons; }, [this] { return now; },
                                                         guideTimers.factory()},
                        pollTimers.factory());
  }
  FeatureOnboardingPanel& guide() { return coordinator->featureOnboarding(); }
  // The panel is null until the guide first opens, and during practice it exists but is hidden, so
  // both are checked.
  bool guideOnScreen() { return guide().panel() && guide().panel()->isVisible(); }
  // The content outlives hiding, so the status can be read in the middle of practice too.
  std::string shownStatus() { return guide().content()->settings().practiceStatus; }
  void startPractice() {
    // With access granted by default, a running monitor makes shakes work, which is enough for
    // practice to be accepted.
    application.state.monitorRunning = true;
    coordinator->showFeatureOnboarding(std::nullopt);
    coordinator->performOnboarding(OnboardingAction::Practice{});
    ASSERT_TRUE(coordinator->isPracticing());
  }

  AppLocalization::OverrideLanguage korean{AppLanguage::korean};
  std::shared_ptr<EphemeralTrovanePreferences> preferences = std::make_shared<EphemeralTrovanePreferences>();
  RecordingApplication application;
  testing::ManualTimers guideTimers;
  testing::ManualTimers pollTimers;
  // Zero means no button is held. A practice result waits for that before the guide comes back.
  int buttons = 0;
  double now = 0;
  // Declared last and so destroyed first, while the preferences, hooks and timers it uses still
  // exist.
  std::optional<OnboardingCoordinator> coordinator;
};

// The saved page is stored together with its layout version, and the guide opens there rather than
// at page 0. Opening hides the shelf once and starts the access poll.
TEST_F(OnboardingCoordinatorTest, ANewUserSeesTheGuideAtLaunchAtThePendingPage) {
  preferences->set(PropertyListValue(2), TrovanePreferenceKeys::featureOnboardingStepV1);
  preferences->set(PropertyListValue(2), TrovanePreferenceKeys::featureOnboardingLayoutVersion);
  make(false);
  coordinator->beginFirstRun();
  coordinator->showGuideAtLaunch(coordinator->isFirstRunPending());
  ASSERT_TRUE(guide().content());
  EXPECT_EQ(guide().content()->step(), 2);
  EXPECT_EQ(application.count("hide shelf"), 1);
  EXPECT_TRUE(coordinator->isPolling());
}

TEST_F(OnboardingCoordinatorTest, APageSavedBeforeARelaunchReopensOnceAndIsRemoved) {
  preferences->set(PropertyListValue(3), TrovanePreferenceKeys::featureOnboardingReopenStepV1);
  make(true);
  // Neither a first run nor a menu command opens the guide here: the stored page alone does. It is
  // removed once used, or later launches would open the guide as well.
  coordinator->showGuideAtLaunch(false);
  ASSERT_TRUE(guide().content());
  EXPECT_EQ(guide().content()->step(), 3);
  EXPECT_FALSE(preferences->object(TrovanePreferenceKeys::featureOnboardingReopenStepV1));
}

TEST_F(OnboardingCoordinatorTest, AnEarlierInstallationStartsWithoutTheGuide) {
  make(true);
  // For an earlier installation this leaves no first run pending, so the launch creates no panel
  // and starts no poll.
  coordinator->beginFirstRun();
  coordinator->showGuideAtLaunch(coordinator->isFirstRunPending());
  EXPECT_FALSE(guide().panel());
  EXPECT_FALSE(coordinator->isPolling());
}

TEST_F(OnboardingCoordinatorTest, OpeningTheGuideTwiceKeepsOnePollAndThePage) {
  make();
  coordinator->showFeatureOnboarding(std::nullopt);
  guide().content()->next();
  // No page is given, so the open guide keeps the one the user reached. The single timer proves
  // that the running poll was kept rather than doubled.
  coordinator->showFeatureOnboarding(std::nullopt);
  EXPECT_EQ(guide().content()->step(), 1);
  EXPECT_EQ(pollTimers.madeCount(), 1u);
  EXPECT_EQ(pollTimers.last().interval, std::chrono::milliseconds(1000));
  EXPECT_EQ(preferences->object(TrovanePreferenceKeys::featureOnboardingStepV1), PropertyListValue(1))
      << "the page the user reached is kept for the next launch";
}

// The coordinator is built by hand because make() passes the hooks unchanged, and one has to be
// replaced first.
TEST_F(OnboardingCoordinatorTest, AnAccessThatCannotChangeIsNotPolled) {
  application.access = false;
  auto hooks = application.hooks();
  // hooks() leaves this one alone, and polling then goes ahead, as the other tests show. Answering
  // false means no timer is even made.
  hooks.inputMonitoringAccessCanChange = [] { return false; };
  coordinator.emplace(preferences, false, OnboardingCoordinator::Configuration{}, hooks,
                      FeatureOnboardingPanel::Services{[this] { return buttons; }, [this] { return now; },
                                                       guideTimers.factory()},
                      pollTimers.factory());
  coordinator->showFeatureOnboarding(std::nullopt);
  ASSERT_TRUE(guide().content());
  EXPECT_FALSE(coordinator->isPolling());
  EXPECT_EQ(pollTimers.madeCount(), 0u);
  EXPECT_TRUE(guide().content()->settings().shakeReadiness.needsPermissionWalkthrough())
      << "the guide still shows the access it lacks";
}

// Collecting waits for the end of the first run, so finishing does three things together: it stops
// the poll, starts the watchers and stores that the guide is completed.
TEST_F(OnboardingCoordinatorTest, FinishingTheFirstRunStopsThePollAndStartsCollecting) {
  make(false);
  coordinator->beginFirstRun();
  coordinator->showFeatureOnboarding(std::nullopt);
  guide().content()->finish();
  EXPECT_FALSE(coordinator->isPolling());
  // Checks the timer itself, not just the coordinator's own account of it.
  EXPECT_EQ(pollTimers.runningCount(), 0u);
  EXPECT_EQ(application.count("start watchers"), 1);
  EXPECT_FALSE(coordinator->isFirstRunPending());
  EXPECT_TRUE(preferences->bool_(TrovanePreferenceKeys::featureOnboardingCompletedV1));
  // A later guide from the menu is no first run: nothing more starts.
  coordinator->showFeatureOnboarding(std::nullopt);
  guide().content()->finish();
  EXPECT_EQ(application.count("start watchers"), 1);
}

TEST_F(OnboardingCoordinatorTest, TheSnapshotReflectsTheStoreAndTheApplication) {
  make(true);
  // Stored after make(), so this also proves that the snapshot reads the preferences at the time
  // of the call.
  preferences->set(PropertyListValue(std::string("f9")), TrovanePreferenceKeys::shelfSummonHotKey);
  preferences->set(PropertyListValue(false), TrovanePreferenceKeys::screenshotAutoCaptureEnabled);
  application.state.hotkeyRegistered = true;
  application.state.loginFailure = "실패";
  application.state.loginStatus = LaunchAtLoginMenuPresentation::Status::enabled;
  const struct {
    const char* name;
    bool access, running, shaken;
    ShakeReadiness readiness;
  } cases[] = {
      {"no access", false, true, true, ShakeReadiness::notAllowed},
      {"not running", true, false, true, ShakeReadiness::needsRelaunch},
      {"shaken", true, true, true, ShakeReadiness::succeeded},
      {"ready", true, true, false, ShakeReadiness::ready},
  };
  for (const auto& c : cases) {
    application.access = c.access;
    application.state.monitorRunning = c.running;
    application.state.shakeSummonedShelf = c.shaken;
    const OnboardingSettings settings = coordinator->onboardingSettings();
    EXPECT_EQ(ShakeReadiness::Case(settings.shakeReadiness), ShakeReadiness::Case(c.readiness)) << c.name;
    EXPECT_EQ(settings.hotkey, ShelfSummonHotKey::functionKey(9));
    EXPECT_TRUE(settings.hotkeyRegistered);
    EXPECT_TRUE(settings.clipboard) << "absent counts as on";
    EXPECT_FALSE(settings.screenshots);
    EXPECT_EQ(settings.loginStatus, LaunchAtLoginMenuPresentation::Status::enabled);
    EXPECT_EQ(settings.loginFailure, "실패");
    EXPECT_TRUE(settings.canRelaunch);
    EXPECT_FALSE(settings.isQA);
  }
}

TEST_F(OnboardingCoordinatorTest, QARunsRelaunchOnlyWithLiveInput) {
  // A QA run without live input must not offer a relaunch. With live input, below, it may; outside
  // QA the snapshot test above finds it offered.
  make(false, {true, false});
  EXPECT_FALSE(coordinator->onboardingSettings().canRelaunch);
  EXPECT_TRUE(coordinator->onboardingSettings().isQA);
  make(false, {true, true});
  EXPECT_TRUE(coordinator->onboardingSettings().canRelaunch);
}

TEST_F(OnboardingCoordinatorTest, TheCaptureStatusTellsPreferencesWatchersAndDetections) {
  const struct {
    const char* name;
    bool firstRun, qa, denied, detected, clipboardRunning;
    std::string expected;
  } cases[] = {
      {"first launch", true, false, false, false, false,
       "클립보드: 켜짐 · 스크린샷: 켜짐\n자동 담기: 안내 종료 대기 중\n스크린샷 폴더 접근: 실제 스크린샷을 감지하기 전에는 확인할 수 없음"},
      {"QA", false, true, false, false, false,
       "클립보드: 켜짐 · 스크린샷: 켜짐\n자동 담기: QA 격리 중\n스크린샷 폴더 접근: 실제 스크린샷을 감지하기 전에는 확인할 수 없음"},
      {"running, denied, detected", false, false, true, true, true,
       "클립보드: 켜짐 · 스크린샷: 켜짐\n클립보드: 감시 중 · 스크린샷: 중지\n클립보드 접근이 거부되었습니다. 데스크톱 설정을 확인하십시오.\n"
       "이번 실행에서 실제 스크린샷 감지를 확인했습니다."},
  };
  for (const auto& c : cases) {
    // New preferences for each row, so nothing stored during one first run reaches the next.
    preferences = std::make_shared<EphemeralTrovanePreferences>();
    make(!c.firstRun, {c.qa, false});
    coordinator->beginFirstRun();
    application.state.clipboardDenied = c.denied;
    application.state.screenshotDetected = c.detected;
    application.state.clipboardWatcherRunning = c.clipboardRunning;
    EXPECT_EQ(coordinator->captureStatus(), c.expected) << c.name;
  }
}

TEST_F(OnboardingCoordinatorTest, CaptureSwitchesToggleOnlyWhatDiffers) {
  make(true);
  coordinator->showFeatureOnboarding(std::nullopt);
  // The application offers toggles, while the action names the wanted state. A toggle is therefore
  // sent just when the two differ: with nothing stored the value is on, so true needs nothing and
  // false needs one.
  coordinator->performOnboarding(OnboardingAction::Clipboard{true});
  EXPECT_EQ(application.count("toggle clipboard"), 0) << "absent already counts as on";
  coordinator->performOnboarding(OnboardingAction::Clipboard{false});
  EXPECT_EQ(application.count("toggle clipboard"), 1);
  preferences->set(PropertyListValue(true), TrovanePreferenceKeys::screenshotAutoCaptureEnabled);
  // The recorded toggle does not change the store, so the value is still true at the second call
  // and exactly one of these two sends a toggle.
  coordinator->performOnboarding(OnboardingAction::Screenshots{true});
  coordinator->performOnboarding(OnboardingAction::Screenshots{false});
  EXPECT_EQ(application.count("toggle screenshots"), 1);
}

TEST_F(OnboardingCoordinatorTest, SimpleActionsReachTheApplication) {
  make(true);
  coordinator->showFeatureOnboarding(std::nullopt);
  coordinator->performOnboarding(OnboardingAction::Hotkey{ShelfSummonHotKey::functionKey(5)});
  coordinator->performOnboarding(OnboardingAction::OpenPermissionSettings{});
  coordinator->performOnboarding(OnboardingAction::OpenShelf{});
  coordinator->performOnboarding(OnboardingAction::Login{});
  // Access is already there, so the request becomes a quiet restart of the monitor instead of
  // opening the permission panel. The first "hide shelf" below comes from opening the guide.
  coordinator->performOnboarding(OnboardingAction::RequestPermission{});
  EXPECT_EQ(application.calls,
            (std::vector<std::string>{"hide shelf", "hot key f5",
                                      "settings x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent",
                                      "open shelf", "toggle login", "restart monitor"}));
  EXPECT_FALSE(coordinator->permissionOnboarding().panel()) << "with access there is nothing to ask";
}

TEST_F(OnboardingCoordinatorTest, AFailedRelaunchLeavesNoStoredPageAndSaysSo) {
  make(true);
  coordinator->showFeatureOnboarding(2);
  // The relaunch reports failure. A page left in the store would make the next ordinary launch
  // open the guide, so none may remain, and the user is told to reopen the application by hand.
  coordinator->performOnboarding(OnboardingAction::Relaunch{});
  EXPECT_EQ(application.count("relaunch"), 1);
  EXPECT_FALSE(preferences->object(TrovanePreferenceKeys::featureOnboardingReopenStepV1));
  EXPECT_EQ(shownStatus(), relaunchFailed);
  EXPECT_TRUE(guide().panel()) << "the guide stays open";
}

TEST_F(OnboardingCoordinatorTest, AStartedRelaunchKeepsThePageForTheNextLaunch) {
  application.relaunches = true;
  make(true);
  coordinator->showFeatureOnboarding(2);
  // The same action with a relaunch that starts: page 2 must survive this process, because the
  // next launch reads it to continue there.
  coordinator->performOnboarding(OnboardingAction::Relaunch{});
  EXPECT_EQ(preferences->object(TrovanePreferenceKeys::featureOnboardingReopenStepV1), PropertyListValue(2));
}

TEST_F(OnboardingCoordinatorTest, PracticeNeedsAWorkingShakeOrHotKey) {
  make(true);
  coordinator->showFeatureOnboarding(std::nullopt);
  // Neither shakes nor a hot key work yet, so the attempt is refused: the guide stays on screen
  // with the reason, and no time-out timer is made.
  coordinator->performOnboarding(OnboardingAction::Practice{});
  EXPECT_FALSE(coordinator->isPracticing());
  EXPECT_TRUE(guideOnScreen());
  EXPECT_EQ(shownStatus(), cannotPractise);
  EXPECT_EQ(guideTimers.madeCount(), 0u);

  // A registered hot key is enough without a running monitor.
  application.state.hotkeyRegistered = true;
  coordinator->performOnboarding(OnboardingAction::Practice{});
  EXPECT_TRUE(coordinator->isPracticing());
  EXPECT_FALSE(guideOnScreen());
  EXPECT_EQ(shownStatus(), practiceInstructions);
  // Opening the guide accounts for one; the two attempts together add one more.
  EXPECT_EQ(application.count("hide shelf"), 2);
}

TEST_F(OnboardingCoordinatorTest, TheFirstHotKeyPressIsTheResultAndASecondIsIgnored) {
  make(true);
  startPractice();
  // Opening the guide and starting practice have already hidden the shelf, so later counts are
  // compared with this one.
  const int hidden = application.count("hide shelf");
  // True means that practice used the press, and the caller leaves the shelf alone. After practice
  // the same call returns false, and the press has its usual effect.
  EXPECT_TRUE(coordinator->hotkeyPressed());
  EXPECT_EQ(application.count("hide shelf"), hidden + 2) << "hidden for the result, then as the guide returns";
  EXPECT_EQ(application.results, (std::vector<std::string>{hotkeyResult}));
  EXPECT_EQ(application.announcements, (std::vector<std::string>{hotkeyResult}));
  EXPECT_TRUE(guideOnScreen()) << "no button held: the guide is back at once";
  EXPECT_FALSE(coordinator->isPracticing());
  EXPECT_EQ(shownStatus(), hotkeyResult);
  // Practice is over: the next press toggles the shelf as usual.
  EXPECT_FALSE(coordinator->hotkeyPressed());
}

TEST_F(OnboardingCoordinatorTest, ASecondPressWhileTheGuideWaitsForTheReleaseIsIgnored) {
  make(true);
  startPractice();
  // A held button keeps the guide away, so the result is known but practice has not ended. This
  // opens the gap in which a second press can arrive.
  buttons = 1;
  EXPECT_TRUE(coordinator->hotkeyPressed());
  EXPECT_TRUE(coordinator->isPracticeResultPending());
  EXPECT_TRUE(coordinator->hotkeyPressed()) << "still practising: the press does not toggle the shelf";
  EXPECT_EQ(application.results.size(), 1u);
  buttons = 0;
  // A hot key result needs no settle time: the first tick after the release brings the guide back,
  // with the clock still at 0.
  guideTimers.tick();
  EXPECT_TRUE(guideOnScreen());
  EXPECT_FALSE(coordinator->isPracticing());
}

TEST_F(OnboardingCoordinatorTest, AShakeKeepsTheShelfAndTheGuideReturnsAfterTheSettleTime) {
  make(true);
  startPractice();
  // The button is held as it is during a real shake, so the guide must wait for the release before
  // it counts the settle time.
  buttons = 1;
  const int hidden = application.count("hide shelf");
  coordinator->shakeSummonedShelf(true);
  EXPECT_EQ(application.count("hide shelf"), hidden) << "the shake's shelf stays";
  EXPECT_EQ(shownStatus(), shakeResult);
  buttons = 0;
  // The release is noticed at 5.0 and the wait counts from there. At 5.5 half a second is too
  // short; at 6.0 one second is enough. The tick merely prompts the check, the clock decides.
  now = 5.0;
  guideTimers.tick();
  now = 5.5;
  guideTimers.tick();
  EXPECT_FALSE(guideOnScreen());
  now = 6.0;
  guideTimers.tick();
  EXPECT_TRUE(guideOnScreen());
  EXPECT_EQ(application.count("hide shelf"), hidden + 1) << "the shelf goes as the guide returns";
  // A shake after practice is no practice result.
  coordinator->shakeSummonedShelf(false);
  EXPECT_EQ(application.results.size(), 1u);
}

TEST_F(OnboardingCoordinatorTest, NoInputEndsTheAttemptWithTheNoInputTextOnce) {
  make(true);
  startPractice();
  // The time-out is the timer running now, so one tick ends the attempt without any real wait.
  guideTimers.tick();
  EXPECT_EQ(application.results, (std::vector<std::string>{noInputResult}));
  EXPECT_TRUE(guideOnScreen());
  EXPECT_FALSE(coordinator->isPracticing());
  // Further ticks must find the time-out finished, or the result would be shown again.
  guideTimers.tick(3);
  EXPECT_EQ(application.results.size(), 1u);
}

TEST_F(OnboardingCoordinatorTest, OpeningTheGuideAnewEndsAnAttempt) {
  make(true);
  startPractice();
  // Opening the guide cancels the attempt without a result: no text is shown and the later ticks
  // find no time-out to run.
  coordinator->showFeatureOnboarding(std::nullopt);
  EXPECT_FALSE(coordinator->isPracticing());
  guideTimers.tick(2);
  EXPECT_TRUE(application.results.empty()) << "the time-out was cancelled";
}

TEST_F(OnboardingCoordinatorTest, ThePollActsOnlyOnAChangeAndWaitsForPracticeToEnd) {
  application.access = false;
  make(true);
  coordinator->showFeatureOnboarding(std::nullopt);
  // Access is missing before and after these ticks. The poll compares it with what it last saw, so
  // an unchanged answer causes no restart.
  pollTimers.tick(3);
  EXPECT_EQ(application.count("restart monitor"), 0) << "nothing changed";

  application.access = true;
  // The monitor is not running, so the hot key is what allows practice here.
  application.state.hotkeyRegistered = true;
  coordinator->performOnboarding(OnboardingAction::Practice{});
  // The change has happened, but a restart now could disturb the attempt. It must be kept rather
  // than marked as seen, as the tick after practice acts on it.
  pollTimers.tick();
  EXPECT_EQ(application.count("restart monitor"), 0) << "practice is on";
  guideTimers.tick();  // the attempt times out and the guide returns
  pollTimers.tick();
  EXPECT_EQ(application.count("restart monitor"), 1);
  // Access is granted but the recorded restart starts nothing, so the monitor is still stopped and
  // the guide asks for a relaunch.
  EXPECT_EQ(ShakeReadiness::Case(guide().content()->settings().shakeReadiness), ShakeReadiness::needsRelaunch);
  // The new access is now the known one, so the poll does not retry the restart on later ticks.
  pollTimers.tick(2);
  EXPECT_EQ(application.count("restart monitor"), 1);
}

TEST_F(OnboardingCoordinatorTest, BecomingActiveWithTheGuideOpenRetriesTheMonitor) {
  make(true);
  // Without an open guide, becoming active does nothing. With one, the user may be coming back
  // from the settings, so the monitor is tried again without waiting for the poll.
  coordinator->applicationDidBecomeActive();
  EXPECT_EQ(application.count("restart monitor"), 0);
  coordinator->showFeatureOnboarding(std::nullopt);
  coordinator->applicationDidBecomeActive();
  EXPECT_EQ(application.count("restart monitor"), 1);
}

TEST_F(OnboardingCoordinatorTest, ThePermissionPanelRecordsTheChoiceAndRestartsTheMonitor) {
  application.access = false;
  make(true);
  coordinator->showFeatureOnboarding(std::nullopt);
  coordinator->performOnboarding(OnboardingAction::RequestPermission{});
  ASSERT_TRUE(coordinator->permissionOnboarding().view());
  // Start stores that the panel was seen and restarts the monitor with a request for access, which
  // is the " asking" form.
  coordinator->permissionOnboarding().view()->startButton()->click();
  EXPECT_TRUE(preferences->bool_(TrovanePreferenceKeys::hasSeenPermissionOnboarding));
  EXPECT_EQ(application.count("restart monitor asking"), 1);

  // The argument set here comes back as the " in shelf" part when the panel is closed, and closing
  // restarts the monitor without asking.
  coordinator->showPermissionOnboarding(true);
  QCloseEvent close;
  // sendEvent() delivers at once and does not take ownership, so an event on the stack is right;
  // the restart has been recorded when it returns.
  QCoreApplication::sendEvent(coordinator->permissionOnboarding().panel(), &close);
  EXPECT_EQ(application.count("restart monitor in shelf"), 1);
}

TEST_F(OnboardingCoordinatorTest, TerminationStopsThePollAndTheGuidesTimers) {
  make(true);
  // Practice gives both sides something to stop: the time-out in the guide's timers and the access
  // poll that began when the guide opened. A timer left running could call into a coordinator that
  // is shutting down.
  startPractice();
  coordinator->terminate();
  EXPECT_FALSE(coordinator->isPolling());
  EXPECT_EQ(guideTimers.runningCount(), 0u);
  EXPECT_EQ(pollTimers.runningCount(), 0u);
}

}  // namespace
}  // namespace trovane
