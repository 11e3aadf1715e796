#pragma once

#include "app/capture/RepeatingTimer.h"
#include "app/onboarding/FeatureOnboardingPanel.h"
#include "app/onboarding/OnboardingAction.h"
#include "app/onboarding/OnboardingSettings.h"
#include "app/onboarding/PermissionOnboardingPanel.h"
#include "app/preferences/FirstRunSession.h"
#include "app/preferences/TrovanePreferences.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace trovane {

// The application's side of the feature guide and the permission panel: when the guide opens
// and at which page, the settings snapshot it shows, every action it sends, practice mode
// together with the guide's practice timers, the once-a-second poll of global input access while
// the guide is up, and the permission panel. It owns both panels and the first-run session for
// the whole run; everything else it reaches through the application's hooks. GUI thread only.
class OnboardingCoordinator final : public QObject {
 public:
  // What the guide shows of the application that is not in the preference store.
  struct ApplicationState {
    bool monitorRunning = false;
    bool hotkeyRegistered = false;
    bool shakeSummonedShelf = false;
    bool clipboardDenied = false;
    bool screenshotDetected = false;
    bool clipboardWatcherRunning = false;
    bool screenshotWatcherRunning = false;
    std::string loginFailure;
    LaunchAtLoginMenuPresentation::Status loginStatus = LaunchAtLoginMenuPresentation::Status::notRegistered;
  };

  // The application's operations and answers; an empty hook does nothing (answers false).
  struct Application {
    std::function<ApplicationState()> state;
    std::function<bool()> inputMonitoringAccess;
    // False when the answer above is fixed for the whole run (so the poll would never learn
    // anything and is not started); empty means it may change.
    std::function<bool()> inputMonitoringAccessCanChange;
    std::function<void()> hideShelf;
    std::function<void()> openShelf;
    std::function<void(bool requestPermission, bool surfaceFailureInShelf)> restartMonitor;
    std::function<void(const ShelfSummonHotKey& key)> selectSummonHotKey;
    std::function<void()> toggleClipboardCapture;
    std::function<void()> toggleScreenshotCapture;
    std::function<void()> toggleLaunchAtLogin;
    std::function<void(const std::string& url)> openSystemSettings;
    std::function<void()> startAutoCaptureWatchers;
    // True when a relaunch was started and the process is about to end.
    std::function<bool()> relaunchApplication;
    // The practice result in the shelf's result display (notice form), and to a screen reader.
    std::function<void(const std::string& message)> showResult;
    std::function<void(const std::string& message)> announce;
    std::function<void(const std::string& line)> log;
  };

  struct Configuration {
    bool isQA = false;
    bool qaLiveInput = false;
  };

  static constexpr std::chrono::milliseconds permissionPollInterval{1000};
  static constexpr const char* inputMonitoringSettingsURL =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";

  // `existingInstallation` as the first-run session takes it.
  OnboardingCoordinator(std::shared_ptr<TrovanePreferences> preferences, std::optional<bool> existingInstallation,
                        Configuration configuration, Application application,
                        FeatureOnboardingPanel::Services guideServices, RepeatingTimer::Factory timers);
  ~OnboardingCoordinator() override;

  // Launch: writes a pending guide step back (first of the launch steps).
  void beginFirstRun() { firstRun_.begin(); }
  bool isFirstRunPending() const { return firstRun_.pendingStep().has_value(); }
  // Launch, after the drag monitor's start: the pending first-run guide, then a page saved
  // before a relaunch. `firstRunWasPending` is noted before the monitor started.
  void showGuideAtLaunch(bool firstRunWasPending);
  // Termination: the poll and the guide's timers stop.
  void terminate();

  void showFeatureOnboarding(std::optional<int> step);
  void performOnboarding(const OnboardingAction& action);
  OnboardingSettings onboardingSettings() const;
  std::string captureStatus() const;
  void recordPracticeEvent(const std::string& message, bool shelfStays);
  void showPermissionOnboarding(bool surfaceFailureInShelf);
  // Gives an open guide a fresh snapshot; nothing without one.
  void refreshGuide();
  // The program became the active application.
  void applicationDidBecomeActive();
  // The keyboard layout changed: key titles in the guide follow it.
  void keyboardLayoutChanged();

  // A real shake summoned the shelf; `firstOfRun` when it is the run's first.
  void shakeSummonedShelf(bool firstOfRun);
  // The summon hot key was pressed: true when practice took it (the shelf is not toggled).
  bool hotkeyPressed();

  void startPermissionPolling();
  void pollInputMonitoring();
  void stopPermissionPolling();

  bool isPracticing() const { return practicing_; }
  bool isPracticeResultPending() const { return practiceResultPending_; }
  const std::string& practiceStatus() const { return practiceStatus_; }
  bool isPolling() const { return permissionPollTimer_ != nullptr; }
  FeatureOnboardingPanel& featureOnboarding() { return featureOnboarding_; }
  PermissionOnboardingPanel& permissionOnboarding() { return onboardingPanel_; }
  FirstRunSession& firstRun() { return firstRun_; }

 private:
  ApplicationState state() const;
  bool inputMonitoringAccess() const;
  bool storedBool(std::string_view key, bool fallback) const;
  void hideShelf();
  void log(const std::string& line);

  std::shared_ptr<TrovanePreferences> preferences_;
  FirstRunSession firstRun_;
  Configuration configuration_;
  Application application_;
  RepeatingTimer::Factory timers_;
  FeatureOnboardingPanel featureOnboarding_;
  PermissionOnboardingPanel onboardingPanel_;
  bool practicing_ = false;
  bool practiceResultPending_ = false;
  std::string practiceStatus_;
  std::unique_ptr<RepeatingTimer> permissionPollTimer_;
  std::optional<bool> lastObservedInputMonitoring_;
};

}  // namespace trovane
