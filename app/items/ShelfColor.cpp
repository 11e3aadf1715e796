/*
 * Keeps colours as pairs of a light and a dark value. Alpha changes and blends work on both halves
 * and return a new pair, so the choice of appearance stays open until the colour is resolved for
 * drawing. The system colours at the end are fixed pairs of the same kind and can be passed
 * through the same operations.
 */
#include "app/items/ShelfColor.h"

namespace trovane {

namespace {

QColor withAlphaF(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

QColor blend(const QColor& from, const QColor& to, double fraction) {
  // Linear and unclamped: 0 gives `from`, 1 gives `to`, and 0.25 between 0.2 and 0.6 gives 0.3.
  // Keep the fraction within 0 to 1, since beyond it alpha can leave the range setRgbF accepts.
  const auto mix = [fraction](float a, float b) { return a + static_cast<float>(fraction) * (b - a); };
  QColor result;
  result.setRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                 mix(from.alphaF(), to.alphaF()));
  return result;
}

}  // namespace

ShelfColor ShelfColor::withAlpha(double alpha) const {
  return ShelfColor(withAlphaF(light_, alpha), withAlphaF(dark_, alpha));
}

ShelfColor ShelfColor::blended(double fraction, const ShelfColor& other) const {
  return ShelfColor(blend(light_, other.light_, fraction), blend(dark_, other.dark_, fraction));
}

// Label colours are black or white at partial opacity so they sit well on any surface.
ShelfColor SystemColor::label() {
  return ShelfColor::dynamic(QColor(0, 0, 0, 217), QColor(255, 255, 255, 217));
}
ShelfColor SystemColor::secondaryLabel() {
  return ShelfColor::dynamic(QColor(0, 0, 0, 128), QColor(255, 255, 255, 140));
}
ShelfColor SystemColor::tertiaryLabel() {
  return ShelfColor::dynamic(QColor(0, 0, 0, 66), QColor(255, 255, 255, 64));
}
ShelfColor SystemColor::controlText() {
  return ShelfColor::dynamic(QColor(0, 0, 0, 217), QColor(255, 255, 255, 217));
}
ShelfColor SystemColor::windowBackground() {
  return ShelfColor::dynamic(QColor(236, 236, 236), QColor(40, 40, 40));
}
ShelfColor SystemColor::controlAccent() {
  return ShelfColor::dynamic(QColor(0, 122, 255), QColor(10, 132, 255));
}

}  // namespace trovane
