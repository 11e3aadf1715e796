/*
 * Converts a colour to and from eight bytes by copying four 16-bit channels as they lie in memory,
 * with no byte swapping.
 */
#include "platform/qt/PasteboardColor.h"

#include <QRgba64>

#include <array>
#include <cstdint>
#include <cstring>

namespace trovane {

SharedString PasteboardColor::bytes(const QColor& color) {
  const QRgba64 channels = color.rgba64();
  const std::array<std::uint16_t, 4> values{channels.red(), channels.green(), channels.blue(), channels.alpha()};
  std::string bytes(sizeof(values), '\0');
  std::memcpy(bytes.data(), values.data(), sizeof(values));
  return SharedString(std::move(bytes));
}

std::optional<QColor> PasteboardColor::color(std::string_view bytes) {
  std::array<std::uint16_t, 4> values;
  // The copy below takes eight bytes whatever the input holds, so seven or nine are turned away
  // first.
  if (bytes.size() != sizeof(values)) return std::nullopt;
  std::memcpy(values.data(), bytes.data(), sizeof(values));
  return QColor::fromRgba64(values[0], values[1], values[2], values[3]);
}

}  // namespace trovane
