#pragma once

#include "app/onboarding/PermissionOnboardingView.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace trovane {

// The small floating window that explains why shake detection needs access to global input and
// reports the user's first choice: ask now or later (closing the window counts as later). It
// asks nothing of the system itself. Made afresh on every show() and dropped after the choice.
// GUI thread only.
class PermissionOnboardingPanel final : public QObject {
 public:
  enum class TerminalAction { start, skip };

  PermissionOnboardingPanel() = default;
  ~PermissionOnboardingPanel() override;

  // Takes down a panel still on screen (without calling back) and shows a fresh one in front.
  void show();

  QWidget* panel() const { return panel_; }
  PermissionOnboardingView* view() const { return view_; }
  std::optional<TerminalAction> terminalAction() const { return terminalAction_; }

  std::function<void()> onStart;
  std::function<void()> onSkip;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void decide(TerminalAction action);
  void dropPanel();

  QPointer<QWidget> panel_;
  QPointer<PermissionOnboardingView> view_;
  std::optional<TerminalAction> terminalAction_;
};

}  // namespace trovane
