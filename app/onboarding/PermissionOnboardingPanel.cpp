#include "app/onboarding/PermissionOnboardingPanel.h"

#include "app/onboarding/OnboardingWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace trovane {

PermissionOnboardingPanel::~PermissionOnboardingPanel() { delete panel_.data(); }

void PermissionOnboardingPanel::show() {
  dropPanel();
  auto* view = new PermissionOnboardingView;
  // The program's name, the same in every language.
  QWidget* panel = OnboardingWindow::make(QStringLiteral("Trovane"), *view, *this);
  panel->setFixedSize(PermissionOnboardingView::defaultWidth, PermissionOnboardingView::defaultHeight);
  const QPointer<PermissionOnboardingPanel> self(this);
  view->onStart = [self] {
    if (self) self->decide(TerminalAction::start);
  };
  view->onSkip = [self] {
    if (self) self->decide(TerminalAction::skip);
  };
  terminalAction_.reset();
  panel_ = panel;
  view_ = view;

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), panel->size());
    frame.moveCenter(screen->availableGeometry().center());
    panel->move(frame.topLeft());
  }
  panel->show();
  panel->raise();
  // A window manager may refuse the focus; the panel is in front either way.
  panel->activateWindow();
}

void PermissionOnboardingPanel::dropPanel() {
  OnboardingWindow::retire(panel_, *this);
  view_ = nullptr;
}

void PermissionOnboardingPanel::decide(TerminalAction action) {
  // Only the first choice of a shown panel counts.
  if (terminalAction_) return;
  terminalAction_ = action;
  dropPanel();
  const auto& callback = action == TerminalAction::start ? onStart : onSkip;
  if (callback) callback();
}

bool PermissionOnboardingPanel::eventFilter(QObject* watched, QEvent* event) {
  // The close box is the later choice; the window is only ever hidden, never closed.
  if (watched == panel_ && event->type() == QEvent::Close) {
    event->ignore();
    decide(TerminalAction::skip);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace trovane
