#pragma once

#include "app/items/AuxiliarySurfaceView.h"

#include <functional>

class QLabel;
class QPushButton;

namespace trovane {

class ShelfDecorationImageView;

// The permission panel's content: why shake detection needs access to global input, and two
// choices, ask now (Return) or later (Escape). The view reports at most one choice.
class PermissionOnboardingView final : public AuxiliarySurfaceView {
  Q_OBJECT

 public:
  static constexpr int defaultWidth = 480;
  static constexpr int defaultHeight = 360;

  explicit PermissionOnboardingView(QWidget* parent = nullptr);

  void startTapped();
  void skipTapped();

  void applyTheme() override;

  QWidget* iconBadge() const { return iconBadge_; }
  ShelfDecorationImageView* iconView() const { return iconView_; }
  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* bodyLabel() const { return bodyLabel_; }
  QLabel* hintLabel() const { return hintLabel_; }
  QPushButton* startButton() const { return startButton_; }
  QPushButton* skipButton() const { return skipButton_; }

  std::function<void()> onStart;
  std::function<void()> onSkip;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutParts();

  QWidget* iconBadge_;
  ShelfDecorationImageView* iconView_;
  QLabel* titleLabel_;
  QLabel* bodyLabel_;
  QLabel* hintLabel_;
  QPushButton* startButton_;
  QPushButton* skipButton_;
  bool didCommitAction_ = false;
};

}  // namespace trovane
