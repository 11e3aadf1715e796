/*
 * Hosts the illustration in a widget that ignores the mouse. A new palette goes to the
 * illustration and triggers a repaint, and painting reads the current widget size, so no geometry
 * is stored.
 */
#include "app/items/ShelfEmptyIllustrationView.h"

#include "app/items/ShelfAccessibility.h"

#include <QPainter>

namespace trovane {

ShelfEmptyIllustrationView::ShelfEmptyIllustrationView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  ShelfAccessibility::setHidden(*this, true);
}

void ShelfEmptyIllustrationView::apply(const ShelfThemePalette& palette) {
  illustration_.apply(palette);
  update();
}

void ShelfEmptyIllustrationView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  illustration_.paint(painter, QSizeF(size()));
}

}  // namespace trovane
