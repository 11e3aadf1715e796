/*
 * Chooses the six colours of a theme and supplies three accents shared by all themes. systemGlass
 * is answered with desktop colours before the fixed table is reached, so the appearance matters
 * only to the other themes. Each shared accent is built on first use and then returned by
 * reference for the rest of the run.
 */
#include "app/items/ShelfThemePalette.h"

namespace trovane {

namespace {

// The braces fill the struct by position: onAccent, surface, headerSurface, ink, accent, support.
// All six have the same type, so reordering the fields would swap colours without a compile error.
ShelfThemePalette fixedPalette(ShelfTheme theme, bool dark) {
  using C = ShelfColor;
  switch (theme) {
    case ShelfTheme::warmShelf:
      return dark ? ShelfThemePalette{C::rgb(25, 30, 34), C::rgb(25, 30, 34), C::rgb(34, 41, 46),
                                      C::rgb(245, 240, 232), C::rgb(255, 140, 121), C::rgb(242, 190, 92)}
                  : ShelfThemePalette{C::rgb(24, 52, 74), C::rgb(251, 248, 242), C::rgb(244, 238, 229),
                                      C::rgb(24, 52, 74), C::rgb(239, 111, 94), C::rgb(217, 154, 50)};
    case ShelfTheme::indigoStudio:
      return dark ? ShelfThemePalette{C::rgb(23, 23, 42), C::rgb(23, 23, 42), C::rgb(34, 33, 58),
                                      C::rgb(247, 246, 255), C::rgb(144, 146, 255), C::rgb(190, 163, 255)}
                  : ShelfThemePalette{C::rgb(255, 255, 255), C::rgb(245, 245, 252), C::rgb(234, 234, 248),
                                      C::rgb(41, 40, 94), C::rgb(91, 92, 226), C::rgb(139, 92, 246)};
    case ShelfTheme::nativeTeal:
    // resolved handles systemGlass itself and does not pass it here. Listed with nativeTeal, it
    // would get the teal colours after the switch, which also serve as the default.
    case ShelfTheme::systemGlass:
      break;
  }
  return dark ? ShelfThemePalette{C::rgb(16, 35, 33), C::rgb(16, 35, 33), C::rgb(23, 48, 45),
                                  C::rgb(236, 250, 247), C::rgb(66, 201, 183), C::rgb(255, 138, 76)}
              : ShelfThemePalette{C::rgb(255, 255, 255), C::rgb(241, 250, 248), C::rgb(227, 242, 238),
                                  C::rgb(18, 63, 61), C::rgb(13, 148, 136), C::rgb(232, 92, 36)};
}

}  // namespace

ShelfThemePalette ShelfThemePalette::resolved(ShelfTheme theme, DesktopAppearance appearance) {
  if (theme == ShelfTheme::systemGlass) {
    return {SystemColor::white(),  SystemColor::windowBackground(), SystemColor::clear(),
            SystemColor::label(),  SystemColor::controlAccent(),    SystemColor::secondaryLabel()};
  }
  return fixedPalette(theme, appearance == DesktopAppearance::dark);
}

const ShelfColor& ShelfPalette::retentionRed() {
  static const ShelfColor color = ShelfColor::dynamic(QColor(215, 73, 73), QColor(255, 115, 115));
  return color;
}

const ShelfColor& ShelfPalette::copyAccent() {
  static const ShelfColor color = ShelfColor::dynamic(QColor(52, 199, 89), QColor(48, 209, 88));
  return color;
}

// One fixed colour in both appearances, unlike the two dynamic accents above.
const ShelfColor& ShelfPalette::moveAccent() {
  static const ShelfColor color = ShelfColor::rgb(10, 132, 255);
  return color;
}

}  // namespace trovane
