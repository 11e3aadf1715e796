#pragma once

#include "foundation/SharedString.h"

#include <QColor>

#include <optional>

namespace trovane {

// A colour as it travels between X11 programs ("application/x-color"): red, green, blue and alpha
// as four 16-bit numbers in this machine's byte order. Qt carries it as a QColor.
struct PasteboardColor {
  static SharedString bytes(const QColor& color);
  // No colour unless there are exactly eight bytes.
  static std::optional<QColor> color(std::string_view bytes);
};

}  // namespace trovane
