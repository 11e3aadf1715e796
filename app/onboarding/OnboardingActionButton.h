#pragma once

#include <QPushButton>

#include <functional>

namespace trovane {

// A push button that runs the handler it was made with; every action button of the feature guide.
class OnboardingActionButton final : public QPushButton {
 public:
  OnboardingActionButton(const QString& title, std::function<void()> handler, QWidget* parent = nullptr);

  void invoke();

 private:
  std::function<void()> handler_;
};

}  // namespace trovane
