/*
 * Turns requests from the guide into calls on the application's hooks, then builds a new settings
 * snapshot from stored preferences and live state and hands it to the open guide. Practice runs on
 * two flags: one says that input counts as a practice result, the other that a result was already
 * taken; both drop when the guide is shown, restored or finished. Where input access can change, a
 * timer watches it from the guide's showing until it finishes or the program terminates. Callbacks
 * hold a guarded pointer, so a late one does nothing once the coordinator is gone.
 */
#include "app/onboarding/OnboardingCoordinator.h"

#include "app/preferences/ShelfSummonHotKeyPreference.h"
#include "core/model/LocalizedText.h"

#include <QPointer>

#include <algorithm>

namespace trovane {

// Members initialise in declaration order, so preferences_ copies the shared pointer before
// firstRun_ receives it by move. Declaring firstRun_ first could leave preferences_ null.
OnboardingCoordinator::OnboardingCoordinator(std::shared_ptr<TrovanePreferences> preferences,
                                             std::optional<bool> existingInstallation, Configuration configuration,
                                             Application application, FeatureOnboardingPanel::Services guideServices,
                                             RepeatingTimer::Factory timers)
    : preferences_(preferences),
      firstRun_(std::move(preferences), existingInstallation),
      configuration_(configuration),
      application_(std::move(application)),
      timers_(std::move(timers)),
      featureOnboarding_(std::move(guideServices)) {}

// The guarded pointer in the timer's callback turns null only in the QObject base destructor,
// after the members are gone, so the timer is stopped here first.
OnboardingCoordinator::~OnboardingCoordinator() { permissionPollTimer_.reset(); }

OnboardingCoordinator::ApplicationState OnboardingCoordinator::state() const {
  return application_.state ? application_.state() : ApplicationState{};
}

bool OnboardingCoordinator::inputMonitoringAccess() const {
  return application_.inputMonitoringAccess && application_.inputMonitoringAccess();
}

// An absent key gives the fallback, which keeps a stored false apart from a setting never written:
// with no key and a fallback of true, the result is true.
bool OnboardingCoordinator::storedBool(std::string_view key, bool fallback) const {
  return preferences_->object(key) ? preferences_->bool_(key) : fallback;
}

void OnboardingCoordinator::hideShelf() {
  if (application_.hideShelf) application_.hideShelf();
}

void OnboardingCoordinator::log(const std::string& line) {
  if (application_.log) application_.log(line);
}

// ---- Launch and termination

void OnboardingCoordinator::showGuideAtLaunch(bool firstRunWasPending) {
  if (firstRunWasPending) showFeatureOnboarding(std::nullopt);
  // The saved page is consumed even when the first-run guide has just opened, so it cannot linger.
  // With a pending first run and a saved page 2, the guide stays at the pending page and 2 is
  // dropped.
  if (const auto step = firstRun_.consumeReopenStep(); step && !featureOnboarding_.panel()) {
    showFeatureOnboarding(*step);
  }
}

void OnboardingCoordinator::terminate() {
  stopPermissionPolling();
  featureOnboarding_.stopTimers();
}

// ---- The guide

void OnboardingCoordinator::showFeatureOnboarding(std::optional<int> step) {
  hideShelf();
  practicing_ = false;
  practiceResultPending_ = false;

  const QPointer<OnboardingCoordinator> self(this);
  featureOnboarding_.onPracticeWillRestore = [self] {
    if (!self) return;
    self->hideShelf();
    self->practicing_ = false;
    self->practiceResultPending_ = false;
  };
  featureOnboarding_.onPracticeTimeout = [self] {
    // A timeout takes the same path as real input, so it is ignored if a result was recorded
    // first.
    if (self) self->recordPracticeEvent(L("아직 입력을 감지하지 못했습니다. 설정을 확인한 뒤 다시 시도하십시오."), false);
  };
  featureOnboarding_.onStep = [self](int page) {
    if (self) self->firstRun_.move(page);
  };
  featureOnboarding_.onFinish = [self] {
    if (!self) return;
    self->practicing_ = false;
    self->practiceResultPending_ = false;
    self->stopPermissionPolling();
    // The capture watchers start only when finish() reports true; closing a guide for which it
    // returns false leaves them as they are.
    if (self->firstRun_.finish() && self->application_.startAutoCaptureWatchers) {
      self->application_.startAutoCaptureWatchers();
    }
  };
  featureOnboarding_.onAction = [self](const OnboardingAction& action) {
    if (self) self->performOnboarding(action);
  };

  // An explicit page wins, then the page of a pending first run, then page 0.
  const int page = step ? *step : firstRun_.pendingStep().value_or(0);
  featureOnboarding_.show(page, onboardingSettings());
  if (const FeatureOnboardingView* content = featureOnboarding_.content()) {
    log("Feature guide shown at page " + std::to_string(content->step()));
  }
  startPermissionPolling();
}

void OnboardingCoordinator::refreshGuide() {
  if (FeatureOnboardingView* content = featureOnboarding_.content()) content->update(onboardingSettings());
}

void OnboardingCoordinator::keyboardLayoutChanged() {
  if (FeatureOnboardingView* content = featureOnboarding_.content()) content->keyboardLayoutDidChange();
}

OnboardingSettings OnboardingCoordinator::onboardingSettings() const {
  const ApplicationState current = state();
  OnboardingSettings settings;
  settings.hotkey = ShelfSummonHotKey::fromStoredValue(preferences_->string(TrovanePreferenceKeys::shelfSummonHotKey));
  settings.lastSelectedHotkey = ShelfSummonHotKeyPreference(*preferences_).lastSelected();
  settings.hotkeyRegistered = current.hotkeyRegistered;
  settings.clipboard = storedBool(TrovanePreferenceKeys::clipboardAutoCaptureEnabled, true);
  settings.screenshots = storedBool(TrovanePreferenceKeys::screenshotAutoCaptureEnabled, true);
  settings.loginStatus = current.loginStatus;
  settings.loginFailure = current.loginFailure;
  settings.shakeReadiness = ShakeReadiness(inputMonitoringAccess(), current.monitorRunning, current.shakeSummonedShelf);
  // An ordinary run can always relaunch; a QA run can only when live input is on.
  settings.canRelaunch = !configuration_.isQA || configuration_.qaLiveInput;
  settings.captureStatus = captureStatus();
  settings.practiceStatus = practiceStatus_;
  settings.isQA = configuration_.isQA;
  return settings;
}

std::string OnboardingCoordinator::captureStatus() const {
  const ApplicationState current = state();
  const auto onOff = [](bool on) { return on ? L("켜짐") : L("꺼짐"); };
  std::string text = L("클립보드") + ": " + onOff(storedBool(TrovanePreferenceKeys::clipboardAutoCaptureEnabled, true)) +
                     " · " + L("스크린샷") + ": " +
                     onOff(storedBool(TrovanePreferenceKeys::screenshotAutoCaptureEnabled, true));
  text += "\n";
  // A pending first run is tested before QA, so a QA run with an unfinished guide reports waiting
  // for the guide. Only when neither applies are the watchers' real states shown.
  if (firstRun_.pendingStep()) {
    text += L("자동 담기: 안내 종료 대기 중");
  } else if (configuration_.isQA) {
    text += L("자동 담기: QA 격리 중");
  } else {
    const auto running = [](bool on) { return on ? L("감시 중") : L("중지"); };
    text += L(LocalizedText::format("클립보드: {0} · 스크린샷: {1}", running(current.clipboardWatcherRunning),
                                    running(current.screenshotWatcherRunning)));
  }
  if (current.clipboardDenied) text += "\n" + L("클립보드 접근이 거부되었습니다. 시스템 설정을 확인하십시오.");
  text += "\n";
  text += current.screenshotDetected ? L("이번 실행에서 실제 스크린샷 감지를 확인했습니다.")
                                     : L("스크린샷 저장 위치의 접근·인덱싱: 실제 감지 전에는 확인할 수 없음");
  return text;
}

void OnboardingCoordinator::performOnboarding(const OnboardingAction& action) {
  // Taken before the action runs, so it describes the state the request was made in; the refresh
  // at the end reads the state anew.
  const ApplicationState current = state();
  if (const auto* hotkey = action.as<OnboardingAction::Hotkey>()) {
    if (application_.selectSummonHotKey) application_.selectSummonHotKey(hotkey->key);
  } else if (const auto* clipboard = action.as<OnboardingAction::Clipboard>()) {
    // The hook only flips the setting, so it is called just when the stored value differs from the
    // requested one. A request for on while already on would otherwise switch collection off.
    if (storedBool(TrovanePreferenceKeys::clipboardAutoCaptureEnabled, true) != clipboard->enabled &&
        application_.toggleClipboardCapture) {
      application_.toggleClipboardCapture();
    }
  } else if (const auto* screenshots = action.as<OnboardingAction::Screenshots>()) {
    if (storedBool(TrovanePreferenceKeys::screenshotAutoCaptureEnabled, true) != screenshots->enabled &&
        application_.toggleScreenshotCapture) {
      application_.toggleScreenshotCapture();
    }
  } else if (action.as<OnboardingAction::RequestPermission>()) {
    if (inputMonitoringAccess()) {
      if (application_.restartMonitor) application_.restartMonitor(false, false);
    } else {
      showPermissionOnboarding(false);
    }
  } else if (action.as<OnboardingAction::OpenPermissionSettings>()) {
    if (application_.openSystemSettings) application_.openSystemSettings(inputMonitoringSettingsURL);
  } else if (action.as<OnboardingAction::Relaunch>()) {
    const FeatureOnboardingView* content = featureOnboarding_.content();
    // Without an open guide the page is 0, and the clamp keeps the saved value within 0 to 3.
    const int page = std::clamp(content ? content->step() : 0, 0, FeatureOnboardingView::pageCount - 1);
    // Saved before the relaunch is attempted, because a successful one ends the process and leaves
    // no later chance to write it.
    preferences_->set(PropertyListValue(page), TrovanePreferenceKeys::featureOnboardingReopenStepV1);
    if (application_.relaunchApplication && application_.relaunchApplication()) return;
    // Nothing relaunches: the saved page must not reopen the guide at some later launch.
    firstRun_.consumeReopenStep();
    practiceStatus_ = L("Trovane을 다시 열지 못했습니다. 메뉴 막대에서 Trovane을 종료한 뒤 직접 다시 여십시오.");
  } else if (action.as<OnboardingAction::Practice>()) {
    // Practice needs at least one working input, the drag monitor or the hot key; with neither, it
    // could only time out.
    if (current.monitorRunning || current.hotkeyRegistered) {
      hideShelf();
      practicing_ = true;
      practiceResultPending_ = false;
      practiceStatus_ = L("파일을 잡고 흔들거나 선택한 소환 키를 누릅니다. 입력이 없으면 15초 후 안내로 돌아옵니다.");
      log("Practice began");
      featureOnboarding_.beginPractice();
    } else {
      practiceStatus_ = L("실습하려면 흔들기 권한을 허용하거나 사용할 수 있는 단축키를 선택하십시오.");
    }
  } else if (action.as<OnboardingAction::OpenShelf>()) {
    if (application_.openShelf) application_.openShelf();
  } else if (action.as<OnboardingAction::Login>()) {
    if (application_.toggleLaunchAtLogin) application_.toggleLaunchAtLogin();
  }
  refreshGuide();
}

// ---- Practice

void OnboardingCoordinator::recordPracticeEvent(const std::string& message, bool shelfStays) {
  // The first result wins. practicing_ stays true until the guide is restored, so the pending flag
  // is what rejects a second shake or key press in between.
  if (!practicing_ || practiceResultPending_) return;
  if (!shelfStays) hideShelf();
  practiceResultPending_ = true;
  practiceStatus_ = message;
  log("Practice result: " + message);
  refreshGuide();
  if (application_.showResult) application_.showResult(message);
  if (application_.announce) application_.announce(message);
  featureOnboarding_.showPracticeResultWhenReleased(shelfStays ? 0.8 : 0.0);
}

void OnboardingCoordinator::shakeSummonedShelf(bool firstOfRun) {
  if (practicing_) {
    recordPracticeEvent(L("실제 흔들기로 선반이 나타났습니다."), true);
  } else if (firstOfRun) {
    // Outside practice only the run's first shake refreshes the guide, since the snapshot records
    // whether a shake has summoned the shelf, not how often.
    refreshGuide();
  }
}

bool OnboardingCoordinator::hotkeyPressed() {
  if (!practicing_) return false;
  // A press after a result is pending records nothing, yet the method still returns true, so the
  // key does not toggle the shelf while practice lasts.
  recordPracticeEvent(L("실제 소환 단축키 입력을 받았습니다."), false);
  return true;
}

// ---- Access to global input

void OnboardingCoordinator::startPermissionPolling() {
  if (permissionPollTimer_) return;
  // The baseline is read before polling starts, so the first tick reports only a change made since
  // then.
  lastObservedInputMonitoring_ = inputMonitoringAccess();
  // An answer that cannot change leaves the poll nothing to watch: no timer wakes the program.
  if (application_.inputMonitoringAccessCanChange && !application_.inputMonitoringAccessCanChange()) return;
  const QPointer<OnboardingCoordinator> self(this);
  permissionPollTimer_ = timers_(permissionPollInterval, std::chrono::milliseconds(100), [self] {
    if (self) self->pollInputMonitoring();
  });
}

void OnboardingCoordinator::pollInputMonitoring() {
  // Returning before lastObservedInputMonitoring_ is updated means a change made during practice
  // is not lost: the first poll after practice still sees it.
  if (!featureOnboarding_.panel() || practicing_) return;
  const bool access = inputMonitoringAccess();
  if (lastObservedInputMonitoring_ == access) return;
  lastObservedInputMonitoring_ = access;
  // Newly granted access starts a monitor that is not running, without asking for permission
  // again; withdrawn access only refreshes what the guide shows.
  if (access && !state().monitorRunning && application_.restartMonitor) application_.restartMonitor(false, false);
  refreshGuide();
}

void OnboardingCoordinator::stopPermissionPolling() {
  permissionPollTimer_.reset();
  lastObservedInputMonitoring_.reset();
}

void OnboardingCoordinator::applicationDidBecomeActive() {
  if (!featureOnboarding_.panel()) return;
  // Coming back to the program retries the monitor at once, which also covers runs where no poll
  // timer was started.
  if (application_.restartMonitor) application_.restartMonitor(false, false);
  refreshGuide();
}

// ---- The permission panel

void OnboardingCoordinator::showPermissionOnboarding(bool surfaceFailureInShelf) {
  const QPointer<OnboardingCoordinator> self(this);
  // Both handlers are replaced on each call, so the panel's answer uses the latest
  // surfaceFailureInShelf. Starting and skipping alike mark the panel as seen and restart the
  // monitor, but only starting requests permission.
  onboardingPanel_.onStart = [self, surfaceFailureInShelf] {
    if (!self) return;
    self->preferences_->set(PropertyListValue(true), TrovanePreferenceKeys::hasSeenPermissionOnboarding);
    if (self->application_.restartMonitor) self->application_.restartMonitor(true, surfaceFailureInShelf);
  };
  onboardingPanel_.onSkip = [self, surfaceFailureInShelf] {
    if (!self) return;
    self->preferences_->set(PropertyListValue(true), TrovanePreferenceKeys::hasSeenPermissionOnboarding);
    if (self->application_.restartMonitor) self->application_.restartMonitor(false, surfaceFailureInShelf);
  };
  onboardingPanel_.show();
}

}  // namespace trovane
