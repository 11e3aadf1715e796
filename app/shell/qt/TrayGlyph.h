#pragma once

#include "app/shell/TrayIconPalette.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace trovane {

// The basket of the tray icon, drawn as tray icons are: the glyph spans about 16 of every 22
// pixels of the icon's square, on the palette's background (if any), with its outline (if any).
struct TrayGlyph {
  // Draws into `square` (the icon's square).
  static void paint(QPainter& painter, const QRectF& square, const TrayIconPalette& palette);

  static QColor color(TrayIconPalette::Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }
  static TrayIconPalette::Rgb rgb(const QColor& color);
};

}  // namespace trovane
