#pragma once

#include "app/items/DesktopPreferencesCenter.h"

#include <QColor>

namespace trovane {

// A colour as the drawing code holds it: one value for the light and one for the dark
// appearance, picked when it is drawn. A fixed colour has the same value in both.
class ShelfColor {
 public:
  ShelfColor() = default;
  static ShelfColor fixed(const QColor& color) { return ShelfColor(color, color); }
  // sRGB components 0..255, alpha 1.
  static ShelfColor rgb(int red, int green, int blue) { return fixed(QColor(red, green, blue)); }
  static ShelfColor dynamic(const QColor& light, const QColor& dark) { return ShelfColor(light, dark); }

  QColor resolved(DesktopAppearance appearance) const { return appearance == DesktopAppearance::dark ? dark_ : light_; }
  // The value for the appearance in force now.
  QColor resolved() const { return resolved(DesktopPreferencesCenter::appearance()); }
  bool isDynamic() const { return light_ != dark_; }

  // The same colour with its alpha component replaced.
  ShelfColor withAlpha(double alpha) const;
  // `fraction` of the way toward `other`, in each appearance (alpha included).
  ShelfColor blended(double fraction, const ShelfColor& other) const;

  bool operator==(const ShelfColor&) const = default;

 private:
  ShelfColor(const QColor& light, const QColor& dark) : light_(light), dark_(dark) {}
  QColor light_ = QColor(0, 0, 0, 0);
  QColor dark_ = QColor(0, 0, 0, 0);
};

// The desktop colours the shelf names, from our own light and dark table.
struct SystemColor {
  static ShelfColor label();
  static ShelfColor secondaryLabel();
  static ShelfColor tertiaryLabel();
  static ShelfColor controlText();
  static ShelfColor windowBackground();
  static ShelfColor controlAccent();
  static ShelfColor clear() { return ShelfColor::fixed(QColor(0, 0, 0, 0)); }
  static ShelfColor white() { return ShelfColor::fixed(QColor(255, 255, 255)); }
  static ShelfColor black() { return ShelfColor::fixed(QColor(0, 0, 0)); }
};

}  // namespace trovane
