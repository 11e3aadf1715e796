/*
 * Converts the panel's frame to a small versioned JSON text and back, and keeps that text under
 * one preference key. Saving and loading go through the same validity test, so a bad frame is
 * neither written nor handed out.
 */
#include "app/shelf/ShelfWindowLayoutStore.h"

#include "core/model/JsonCoding.h"

#include <cmath>

namespace trovane {

namespace {

// The finite test is needed besides the sign test, because an infinite width is also greater than
// 0.
bool isStorable(double x, double y, double width, double height) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height) && width > 0 &&
         height > 0;
}

}  // namespace

std::optional<std::string> ShelfWindowLayoutStore::encoded(const ShelfRect& frame) {
  // A side is stored by its length, never negative; the origin as given.
  const double x = frame.x;
  const double y = frame.y;
  const double width = std::abs(frame.width);
  const double height = std::abs(frame.height);
  // Tested after taking lengths: a width of -500 is stored as 500, but 0 is refused.
  if (!isStorable(x, y, width, height)) return std::nullopt;
  std::string text;
  JsonWriter writer(text);
  writer.beginObject();
  writer.key("version").integer(payloadVersion);
  writer.key("x").number(x);
  writer.key("y").number(y);
  writer.key("width").number(width);
  writer.key("height").number(height);
  writer.endObject();
  return text;
}

std::optional<ShelfRect> ShelfWindowLayoutStore::decoded(std::string_view text) {
  try {
    const auto document = JsonReader::parse(text);
    const JsonReader payload(document);
    // The version is checked before the other members are read, so another layout is not
    // interpreted as this one.
    if (payload.member("version").integer() != payloadVersion) return std::nullopt;
    const ShelfRect frame{payload.member("x").number(), payload.member("y").number(), payload.member("width").number(),
                          payload.member("height").number()};
    // Unlike encoding, reading takes no absolute value: a stored negative side means no frame.
    if (!isStorable(frame.x, frame.y, frame.width, frame.height)) return std::nullopt;
    return frame;
  } catch (const JsonDecodingError&) {
    return std::nullopt;
  }
}

std::optional<ShelfRect> ShelfWindowLayoutStore::loadFrame() const {
  const auto text = preferences_->string(TrovanePreferenceKeys::shelfWindowLayoutV1);
  if (!text) return std::nullopt;
  return decoded(*text);
}

void ShelfWindowLayoutStore::save(const ShelfRect& frame) const {
  if (auto text = encoded(frame)) preferences_->set(PropertyListValue(std::move(*text)), TrovanePreferenceKeys::shelfWindowLayoutV1);
}

}  // namespace trovane
