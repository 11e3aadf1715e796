#pragma once

#include "app/items/ShelfColor.h"

namespace trovane {

// The desktop's named colours that the imitated Finder and settings windows use, in a light and
// a dark value each. Our own table: the imitations follow the appearance, never a shelf theme.
struct DemoSystemColors {
  static ShelfColor blue();
  static ShelfColor red();
  static ShelfColor yellow();
  static ShelfColor green();
  static ShelfColor teal();
  static ShelfColor orange();
  static ShelfColor pink();
  static ShelfColor grey();
  static ShelfColor separator();
  static ShelfColor controlBackground();
  // A calibrated grey of white level `white`, opaque.
  static QColor white(double white);
  // `light` or `dark` for the appearance in force.
  static QColor byAppearance(const QColor& light, const QColor& dark);
};

}  // namespace trovane
