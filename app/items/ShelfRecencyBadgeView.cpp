/*
 * Draws a pill behind a centred text label and ties the label's visibility, the tooltip text and
 * the background opacity to the rank. The constructor sets up the rank 1 look itself, because
 * setRank returns early when the rank is unchanged. Painting uses the colour that applyColors
 * stored.
 */
#include "app/items/ShelfRecencyBadgeView.h"

#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfSystemFont.h"
#include "core/model/LocalizedText.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace trovane {

ShelfRecencyBadgeView::ShelfRecencyBadgeView(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
  // Mouse events go to the widget beneath the badge.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  label_->setText(QString::fromStdString(L("최신")));
  label_->setFont(ShelfSystemFont::make(8, QFont::Bold));
  label_->setAlignment(Qt::AlignCenter);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label_->setPalette(palette);
  ShelfAccessibility::setHidden(*label_, true);
  ShelfAccessibility::setHidden(*this, true);
  setToolTip(QString::fromStdString(L("가장 최근에 추가된 항목")));
  applyColors();
}

void ShelfRecencyBadgeView::setRank(int rank) {
  if (rank == rank_) return;
  rank_ = rank;
  // Every rank other than 1 gets the second look: no text, the other tooltip and the fainter
  // background.
  label_->setVisible(rank == 1);
  setToolTip(QString::fromStdString(rank == 1 ? L("가장 최근에 추가된 항목") : L("두 번째로 최근에 추가된 항목")));
  applyColors();
}

void ShelfRecencyBadgeView::applyColors() {
  background_ = SystemColor::controlAccent().withAlpha(rank_ == 1 ? 1.0 : 0.55);
  update();
}

void ShelfRecencyBadgeView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int labelHeight = label_->sizeHint().height();
  // Keeps the label's natural height and centres it: a label 10 high in a badge 16 high starts at
  // y 3.
  label_->setGeometry(0, (height() - labelHeight) / 2, width(), labelHeight);
}

void ShelfRecencyBadgeView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  const double radius = height() / 2.0;
  shape.addRoundedRect(QRectF(rect()), radius, radius);
  painter.fillPath(shape, background_.resolved());
}

}  // namespace trovane
