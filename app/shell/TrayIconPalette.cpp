/*
 * Chooses the tray icon's background, glyph and outline colours from what is known of the panel. A
 * translucent icon takes the tray's own colour or falls back to an outlined glyph. An opaque one
 * gets a square, and its glyph is judged by the contrast ratio with that square, which rests on
 * the luminance of both colours.
 */
#include "app/shell/TrayIconPalette.h"

#include <algorithm>
#include <cmath>

namespace trovane {

namespace {

double linear(std::uint8_t channel) {
  const double value = channel / 255.0;
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// Whichever of the dark and the light glyph stands out more on `background`.
TrayIconPalette::Rgb clearerGlyph(TrayIconPalette::Rgb background) {
  return TrayIconPalette::contrast(TrayIconPalette::darkGlyph, background) >=
                 TrayIconPalette::contrast(TrayIconPalette::lightGlyph, background)
             ? TrayIconPalette::darkGlyph
             : TrayIconPalette::lightGlyph;
}

}  // namespace

double TrayIconPalette::luminance(Rgb color) {
  return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double TrayIconPalette::contrast(Rgb first, Rgb second) {
  const double a = luminance(first);
  const double b = luminance(second);
  // The order of the arguments does not matter, and the 0.05 keeps black from dividing by zero:
  // white on black gives 1.05 / 0.05 = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TrayIconPalette TrayIconPalette::forPanel(const Panel& panel) {
  if (panel.translucent) {
    // What the tray composites the icon onto cannot be read back reliably: only its word counts.
    if (panel.foreground) return {std::nullopt, *panel.foreground, std::nullopt};
    return forUnknownBackground(panel.darkAppearance);
  }
  const Rgb square = panel.background ? *panel.background : panel.darkAppearance ? darkSquare : lightSquare;
  if (panel.foreground && contrast(*panel.foreground, square) >= minimumContrast) {
    return {square, *panel.foreground, std::nullopt};
  }
  // No outline is needed: the better of the two glyphs reaches at least about 3.8 on any square.
  // On `darkSquare` the light one wins with about 12.6 against 1.2.
  return {square, clearerGlyph(square), std::nullopt};
}

TrayIconPalette TrayIconPalette::forUnknownBackground(bool darkAppearance) {
  return darkAppearance ? TrayIconPalette{std::nullopt, lightGlyph, darkGlyph}
                        : TrayIconPalette{std::nullopt, darkGlyph, lightGlyph};
}

}  // namespace trovane
