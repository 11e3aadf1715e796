/*
 * Runs the life of the guide's window: show() builds it or brings it back, and finish() ends it,
 * called from the view's onFinish or the window's close event. For practice, beginPractice() hides
 * the window and starts a time-out; showPracticeResultWhenReleased() then waits until
 * restorePracticeResultIfReleased() can show it again. Both first call cancelPracticeReturn(), so
 * no earlier wait runs on beside the new one. The view's callbacks go through a QPointer, so one
 * that fires after this object is gone does nothing.
 */
#include "app/onboarding/FeatureOnboardingPanel.h"

#include "app/onboarding/OnboardingText.h"
#include "app/onboarding/OnboardingWindow.h"
#include "core/model/LocalizedText.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace trovane {

FeatureOnboardingPanel::FeatureOnboardingPanel(Services services) : services_(std::move(services)) {}

FeatureOnboardingPanel::~FeatureOnboardingPanel() {
  cancelPracticeReturn();
  // panel_ is a QPointer: a window that is already destroyed reads as null, and the delete does
  // nothing.
  delete panel_.data();
}

// On a 1920 × 1080 area at the origin the inset is 1896 × 1056, so a 980 × 680 guide lands at 12 +
// 458 = 470, 12 + 188 = 200. On 1000 × 700 the inset is 976 × 676 and the guide shrinks to exactly
// that.
QRect FeatureOnboardingPanel::fittedFrame(const QRect& visibleFrame, const QSize& size) {
  const QRect inset = visibleFrame.adjusted(12, 12, -12, -12);
  const QSize fitted(std::min(size.width(), inset.width()), std::min(size.height(), inset.height()));
  QRect frame(QPoint(0, 0), fitted);
  frame.moveCenter(inset.center());
  // QRect's centre rounds down; centre exactly on the inset's middle.
  frame.moveLeft(inset.left() + (inset.width() - fitted.width()) / 2);
  frame.moveTop(inset.top() + (inset.height() - fitted.height()) / 2);
  return frame;
}

void FeatureOnboardingPanel::show(int step, const OnboardingSettings& settings) {
  if (panel_) {
    cancelPracticeReturn();
    if (content_) {
      content_->showDemo(content_->step());
      content_->update(settings);
    }
    bringToFront();
    return;
  }
  build(step, settings);
}

void FeatureOnboardingPanel::build(int step, const OnboardingSettings& settings) {
  auto* view = new FeatureOnboardingView;
  QWidget* panel = OnboardingWindow::make(qtText(L("Trovane 사용법")), *view, *this);

  const QPointer<FeatureOnboardingPanel> self(this);
  view->onFinish = [self] {
    if (self) self->finish();
  };
  view->onStep = [self](int page) {
    if (self && self->onStep) self->onStep(page);
  };
  view->onAction = [self](const OnboardingAction& action) {
    if (self && self->onAction) self->onAction(action);
  };
  view->update(settings);
  // Comes after update(), whose own rebuild uses up the scroll flag; the rebuild below needs it
  // set for the page chosen here.
  view->setResetScroll(true);
  view->setStep(std::clamp(step, 0, FeatureOnboardingView::pageCount - 1));
  view->rebuild();
  view->showDemo(view->step());

  panel->resize(contentWidth, contentHeight);
  panel->setMinimumSize(minimumWidth, minimumHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    panel->setGeometry(fittedFrame(screen->availableGeometry(), panel->size()));
  }
  panel_ = panel;
  content_ = view;
  finished_ = false;
  bringToFront();
}

void FeatureOnboardingPanel::bringToFront() {
  if (!panel_) return;
  panel_->show();
  panel_->raise();
  // A window manager may refuse the focus; the guide is in front either way.
  panel_->activateWindow();
}

void FeatureOnboardingPanel::beginPractice() {
  cancelPracticeReturn();
  if (content_) content_->stopDemo();
  if (panel_) panel_->hide();
  const QPointer<FeatureOnboardingPanel> self(this);
  practiceTimeoutTimer_ = services_.timers(practiceTimeout, std::chrono::milliseconds(0), [self] {
    if (!self) return;
    // One-shot: gone before anyone hears of it.
    self->practiceTimeoutTimer_.reset();
    if (self->onPracticeTimeout) self->onPracticeTimeout();
  });
}

void FeatureOnboardingPanel::showPracticeResultWhenReleased(double settle) {
  if (!panel_) return;
  cancelPracticeReturn();
  // With settle 0 and no button held, the guide returns within this call and no poll is started.
  if (settle == 0 && restorePracticeResultIfReleased()) return;
  releaseMark_.reset();
  const QPointer<FeatureOnboardingPanel> self(this);
  practiceReturnTimer_ = services_.timers(releasePollInterval, std::chrono::milliseconds(0), [self, settle] {
    if (self) self->releaseTick(settle);
  });
}

void FeatureOnboardingPanel::releaseTick(double settle) {
  if (services_.pressedMouseButtons() != 0) {
    releaseMark_.reset();
    return;
  }
  const double now = services_.uptime();
  if (!releaseMark_) releaseMark_ = now;
  if (now - *releaseMark_ >= settle) restorePracticeResultIfReleased();
}

bool FeatureOnboardingPanel::restorePracticeResultIfReleased() {
  if (services_.pressedMouseButtons() != 0 || !panel_) return false;
  cancelPracticeReturn();
  if (onPracticeWillRestore) onPracticeWillRestore();
  bringToFront();
  if (content_) {
    content_->showDemo(content_->step());
    // Back from an attempt, the keyboard is on the page's first control, ready for another.
    if (QWidget* first = content_->firstFocusableControl()) first->setFocus(Qt::OtherFocusReason);
  }
  return true;
}

void FeatureOnboardingPanel::cancelPracticeReturn() {
  practiceReturnTimer_.reset();
  practiceTimeoutTimer_.reset();
  releaseMark_.reset();
}

void FeatureOnboardingPanel::stopTimers() {
  cancelPracticeReturn();
  if (content_) content_->stopDemo();
}

void FeatureOnboardingPanel::finish() {
  // The flag is set before any teardown, so a second close or click on the way out does nothing;
  // build() clears it for the next guide. onFinish comes last, when content_ is already null.
  if (finished_) return;
  finished_ = true;
  cancelPracticeReturn();
  if (content_) content_->stopDemo();
  OnboardingWindow::retire(panel_, *this);
  content_ = nullptr;
  if (onFinish) onFinish();
}

bool FeatureOnboardingPanel::eventFilter(QObject* watched, QEvent* event) {
  // The close box ends the guide the controller's way and never closes the window itself.
  if (watched == panel_ && event->type() == QEvent::Close) {
    event->ignore();
    finish();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace trovane
