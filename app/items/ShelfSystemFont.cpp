/*
 * Derives a font from the application's own.
 */
#include "app/items/ShelfSystemFont.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace trovane {

QFont ShelfSystemFont::make(double points, QFont::Weight weight) {
  QFont font = QApplication::font();
  // Qt rejects pixel sizes below 1, hence the floor: 0.4 rounds to 0 and becomes 1.
  font.setPixelSize(std::max(1, int(std::lround(points))));
  font.setWeight(weight);
  return font;
}

}  // namespace trovane
