#pragma once

#include "app/items/ShelfColor.h"
#include "app/items/ShelfThemePalette.h"
#include "app/onboarding/OnboardingAction.h"
#include "core/policy/presentation/ShakeReadiness.h"

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace trovane {

class ShelfDecorationImageView;

// The card at the top of the guide's first page: how far shake summoning works, with an icon,
// a title, an explanation and the buttons that fix or try it. Its width is set by the page; its
// height follows its texts.
class ShakeReadinessCard final : public QWidget {
  Q_OBJECT

 public:
  using Actions = std::vector<std::pair<std::string, OnboardingAction>>;

  static constexpr int inset = 14;

  explicit ShakeReadinessCard(QWidget* parent = nullptr);

  // Shows a readiness and one button per (rendered title, action) pair, replacing the old ones.
  void update(ShakeReadiness readiness, const Actions& actions);
  // Colours from the theme: the accent while shaking works, the ink otherwise.
  void applyPalette(const ShelfThemePalette& palette);

  void setCardWidth(int width);
  int cardWidth() const { return width_; }
  // The width the title and the detail wrap at.
  int textWidth() const;
  // The card's height at its width: margins, texts and the button row when there are buttons.
  int intrinsicHeight() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  ShakeReadiness readiness() const { return readiness_; }
  const std::vector<std::string>& actionTitles() const { return actionTitles_; }
  std::string symbolName() const;
  // The colours the card paints with now.
  const ShelfColor& fillColor() const { return fill_; }
  const ShelfColor& borderColor() const { return border_; }
  const ShelfColor& tintColor() const { return tint_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* detailLabel() const { return detail_; }
  QWidget* buttonRow() const { return buttons_; }

  std::function<void(const OnboardingAction&)> onAction;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int labelHeight(const QLabel& label) const;
  void layoutParts();

  ShelfDecorationImageView* icon_;
  QLabel* title_;
  QLabel* detail_;
  QWidget* buttons_;
  QHBoxLayout* buttonLayout_;
  ShakeReadiness readiness_ = ShakeReadiness::notAllowed;
  int width_ = 360;
  std::vector<std::string> actionTitles_;
  ShelfColor fill_;
  ShelfColor border_;
  ShelfColor tint_;
};

}  // namespace trovane
