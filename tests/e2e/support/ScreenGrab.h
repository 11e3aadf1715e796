#pragma once

#include "tests/e2e/support/XDisplayConnection.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace trovane::e2e {

// The screen's pixels in a rectangle (24-bit true colour, 32 bits a pixel), as a person sees them;
// a null image when the server does not answer. Header-only: the harness itself links no Qt.
inline QImage grabScreen(const std::string& display, int x, int y, int width, int height) {
  const XDisplayConnection connection(display);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      connection.connection(),
      xcb_get_image(connection.connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, connection.root(), std::int16_t(x),
                    std::int16_t(y), std::uint16_t(width), std::uint16_t(height), ~0u),
      nullptr);
  if (!reply) return {};
  const QImage image(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32);
  QImage copy = image.copy();
  std::free(reply);
  return copy;
}

}  // namespace trovane::e2e
