#pragma once

#include "app/capture/RepeatingTimer.h"
#include "app/onboarding/FeatureOnboardingView.h"
#include "app/onboarding/OnboardingSettings.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace trovane {

// The feature guide's window: made with its content when the guide opens and dropped when it
// ends. It passes page changes, actions and the end of the guide to its owner, and runs the
// window's half of practice mode: it hides for an attempt with a 15-second time-out, and once the
// owner has a result it comes back as soon as no mouse button is held (after a settle time when
// the shelf stays on screen). GUI thread only.
class FeatureOnboardingPanel final : public QObject {
 public:
  struct Services {
    // Bit mask of the mouse buttons held now, asked of the window system; 0 when none.
    std::function<int()> pressedMouseButtons;
    // Seconds on a monotonic clock.
    std::function<double()> uptime;
    RepeatingTimer::Factory timers;
  };

  static constexpr int contentWidth = 980;
  static constexpr int contentHeight = 680;
  static constexpr int minimumWidth = 440;
  static constexpr int minimumHeight = 480;
  static constexpr std::chrono::milliseconds practiceTimeout{15000};
  static constexpr std::chrono::milliseconds releasePollInterval{100};

  explicit FeatureOnboardingPanel(Services services);
  ~FeatureOnboardingPanel() override;

  // Opens the guide at `step` (clamped to the four pages) with the settings, or brings an open
  // guide to the front with the fresh settings (its page stays).
  void show(int step, const OnboardingSettings& settings);
  // Hides the guide for a practice attempt and starts the time-out.
  void beginPractice();
  // The owner has a practice result: bring the guide back once the mouse is released, after
  // `settle` seconds without a press when not 0.
  void showPracticeResultWhenReleased(double settle);
  // Brings the guide back now when no mouse button is held; true when it did.
  bool restorePracticeResultIfReleased();
  // At termination: cancels both practice timers and stops the scene.
  void stopTimers();
  // Cancels the time-out and the release poll.
  void cancelPracticeReturn();

  // Present exactly while the guide is open (shown, or hidden for practice).
  QWidget* panel() const { return panel_; }
  FeatureOnboardingView* content() const { return content_; }
  bool isPracticeTimeoutRunning() const { return practiceTimeoutTimer_ != nullptr; }
  bool isAwaitingRelease() const { return practiceReturnTimer_ != nullptr; }

  // Where a guide of `size` goes on a screen: the visible frame inset by 12 on every side, the
  // size cut to it per axis, centred.
  static QRect fittedFrame(const QRect& visibleFrame, const QSize& size);

  std::function<void()> onPracticeTimeout;
  std::function<void()> onPracticeWillRestore;
  std::function<void()> onFinish;
  std::function<void(int step)> onStep;
  std::function<void(const OnboardingAction& action)> onAction;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build(int step, const OnboardingSettings& settings);
  void bringToFront();
  void releaseTick(double settle);
  void finish();

  Services services_;
  QPointer<QWidget> panel_;
  QPointer<FeatureOnboardingView> content_;
  bool finished_ = false;
  std::unique_ptr<RepeatingTimer> practiceReturnTimer_;
  std::unique_ptr<RepeatingTimer> practiceTimeoutTimer_;
  std::optional<double> releaseMark_;
};

}  // namespace trovane
