#include "app/shell/qt/TrayGlyph.h"

#include "app/items/ShelfSystemSymbols.h"

#include <QPainter>

#include <algorithm>

namespace trovane {

namespace {

// The basket's drawing spans 19 of the 24 units of its artwork: drawn over 92 % of the square,
// the basket itself covers 16 of 22 pixels.
constexpr double artworkShare = 0.92;

}  // namespace

TrayIconPalette::Rgb TrayGlyph::rgb(const QColor& color) {
  const QColor rgb = color.toRgb();
  return {std::uint8_t(rgb.red()), std::uint8_t(rgb.green()), std::uint8_t(rgb.blue())};
}

void TrayGlyph::paint(QPainter& painter, const QRectF& square, const TrayIconPalette& palette) {
  if (palette.background) painter.fillRect(square, color(*palette.background));
  auto image = ShelfSystemSymbols::image("basket.fill", 15);
  if (!image) image = ShelfSystemSymbols::image("tray.fill", 15);
  if (!image) return;
  const double side = std::min(square.width(), square.height()) * artworkShare;
  const QRectF target(square.center().x() - side / 2, square.center().y() - side / 2, side, side);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (palette.outline) {
    // The glyph's shape again, shifted a pixel (of a 22-pixel icon) each way, under the glyph.
    const double width = std::max(1.0, square.height() / 22.0);
    for (const int dx : {-1, 0, 1}) {
      for (const int dy : {-1, 0, 1}) {
        if (dx != 0 || dy != 0) image->paint(painter, target.translated(dx * width, dy * width), color(*palette.outline));
      }
    }
  }
  image->paint(painter, target, color(palette.glyph));
  painter.restore();
}

}  // namespace trovane
