/*
 * Routes the button's clicked signal through invoke(), which runs the handler given at
 * construction and does nothing when it is empty.
 */
#include "app/onboarding/OnboardingActionButton.h"

namespace trovane {

OnboardingActionButton::OnboardingActionButton(const QString& title, std::function<void()> handler, QWidget* parent)
    : QPushButton(title, parent), handler_(std::move(handler)) {
  connect(this, &QPushButton::clicked, this, [this] { invoke(); });
}

void OnboardingActionButton::invoke() {
  if (handler_) handler_();
}

}  // namespace trovane
