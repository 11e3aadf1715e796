/*
 * Shows one readiness as an icon, two wrapped texts and a row of buttons, and passes a pressed
 * button's action to onAction. update() replaces the content and applyPalette() the colours;
 * neither calls the other, so after a change of readiness the palette must be applied again for
 * the colours to follow. The height is worked out from the texts and offered through sizeHint(),
 * while layoutParts() places the parts in the height the card really has.
 */
#include "app/onboarding/ShakeReadinessCard.h"

#include "app/items/ShelfDecorationImageView.h"
#include "app/items/ShelfSystemFont.h"
#include "app/items/ShelfSystemSymbols.h"
#include "app/items/TextRole.h"
#include "app/onboarding/OnboardingActionButton.h"
#include "app/onboarding/OnboardingText.h"
#include "platform/qt/ChildFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace trovane {

ShakeReadinessCard::ShakeReadinessCard(QWidget* parent)
    : QWidget(parent),
      icon_(new ShelfDecorationImageView(this)),
      title_(new QLabel(this)),
      detail_(new QLabel(this)),
      buttons_(new QWidget(this)),
      buttonLayout_(new QHBoxLayout(buttons_)) {
  title_->setWordWrap(true);
  title_->setFont(ShelfSystemFont::make(15, QFont::DemiBold));
  TextRoles::set(*title_, TextRole::label);
  detail_->setWordWrap(true);
  detail_->setFont(ShelfSystemFont::make(13));
  TextRoles::set(*detail_, TextRole::secondaryLabel);
  for (QLabel* label : {title_, detail_}) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  buttonLayout_->setContentsMargins(0, 0, 0, 0);
  buttonLayout_->setSpacing(10);
  buttonLayout_->addStretch(1);
  update(ShakeReadiness::notAllowed, {});
}

std::string ShakeReadinessCard::symbolName() const {
  switch (ShakeReadiness::Case(readiness_)) {
    case ShakeReadiness::notAllowed:
      return "hand.raised.circle";
    case ShakeReadiness::needsRelaunch:
      return "arrow.clockwise.circle";
    case ShakeReadiness::ready:
      return "checkmark.circle";
    case ShakeReadiness::succeeded:
      return "checkmark.circle.fill";
  }
  return {};
}

void ShakeReadinessCard::update(ShakeReadiness readiness, const Actions& actions) {
  readiness_ = readiness;
  title_->setText(qtText(readiness.title()));
  detail_->setText(qtText(readiness.detail()));
  icon_->setImage(ShelfSystemSymbols::image(symbolName(), 22));

  // The old buttons leave at once but are deleted later: this may run from one of their presses.
  while (QLayoutItem* item = buttonLayout_->takeAt(0)) {
    if (QWidget* button = item->widget()) {
      button->hide();
      button->setParent(nullptr);
      button->deleteLater();
    }
    // takeAt() hands the item over to the caller, and deleting it leaves its widget alone. The
    // stretch is an item without a widget.
    delete item;
  }
  actionTitles_.clear();
  const QPointer<ShakeReadinessCard> self(this);
  for (const auto& [title, action] : actions) {
    // Each button keeps its own copy of the action, since the caller's list may be gone by the
    // time of the press. The guarded pointer covers a detached button that outlives the card.
    buttonLayout_->addWidget(new OnboardingActionButton(qtText(title), [self, action = action] {
      if (self && self->onAction) self->onAction(action);
    }));
    actionTitles_.push_back(title);
  }
  buttonLayout_->addStretch(1);
  buttons_->setVisible(!actions.empty());
  // This only tells the parent's layout that the hint changed. If the size stays the same no
  // resize event follows, so the parts are placed directly as well.
  updateGeometry();
  layoutParts();
}

void ShakeReadinessCard::applyPalette(const ShelfThemePalette& palette) {
  const bool working = readiness_.isWorking();
  const ShelfColor color = working ? palette.accent : palette.ink;
  // Success gets twice the fill of the other states.
  fill_ = color.withAlpha(ShakeReadiness::Case(readiness_) == ShakeReadiness::succeeded ? 0.16 : 0.08);
  border_ = color.withAlpha(working ? 0.55 : 0.18);
  tint_ = color;
  icon_->setContentTint(color);
  // The card's own update() hides the base class's, so the repaint call must name QWidget.
  QWidget::update();
}

void ShakeReadinessCard::setCardWidth(int width) {
  if (width == width_) return;
  width_ = width;
  updateGeometry();
  layoutParts();
}

// The text starts at 44, after the inset, the 22 wide icon and a gap of 8. A width of 360 leaves
// 360 - 28 - 30 = 302; very narrow cards still wrap at 60.
int ShakeReadinessCard::textWidth() const { return std::max(width_ - 2 * inset - 30, 60); }

int ShakeReadinessCard::labelHeight(const QLabel& label) const {
  if (label.text().isEmpty()) return 0;
  return measuredTextHeight(label.text(), label.font(), textWidth());
}

// The 32 is both insets plus the gap of 4 between the texts; the 42 is the button row and a gap of
// 10. Texts of 22 and 40 with buttons give 136, which puts the title at 100, the detail at 56 and
// the buttons at 14. isHidden() reads the flag update() sets, whereas isVisible() would be false
// for a card not yet on screen.
int ShakeReadinessCard::intrinsicHeight() const {
  return labelHeight(*title_) + 32 + labelHeight(*detail_) + (buttons_->isHidden() ? 0 : 42);
}

QSize ShakeReadinessCard::sizeHint() const { return {width_, intrinsicHeight()}; }

void ShakeReadinessCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutParts();
}

void ShakeReadinessCard::layoutParts() {
  const int h = height();
  const int tw = textWidth();
  const int titleHeight = labelHeight(*title_);
  const int detailHeight = labelHeight(*detail_);
  ChildFrame::place(*icon_, ShelfRect{double(inset), double(h - inset - 22), 22, 22});
  ChildFrame::place(*title_, ShelfRect{44, double(h - inset - titleHeight), double(tw), double(titleHeight)});
  ChildFrame::place(*detail_,
                    ShelfRect{44, double(h - inset - titleHeight - 4 - detailHeight), double(tw), double(detailHeight)});
  ChildFrame::place(*buttons_, ShelfRect{44, double(inset), double(tw), 32});
}

void ShakeReadinessCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Half a pixel inward, so the 1 wide border covers 0 to 1 at the left edge and is not cut off.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  painter.fillPath(path, fill_.resolved());
  painter.setPen(QPen(border_.resolved(), 1));
  painter.drawPath(path);
}

}  // namespace trovane
