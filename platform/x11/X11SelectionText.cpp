#include "platform/x11/X11SelectionText.h"

namespace trovane {

std::optional<std::string> X11SelectionText::toUtf8(std::string bytes, std::string_view type, std::string_view target) {
  if (type == "UTF8_STRING") return bytes;
  if (type == "STRING") return latin1ToUtf8(bytes);
  if (type == "COMPOUND_TEXT") return compoundTextToUtf8(bytes);
  // An owner that gave the value the target's name, or another: the target tells.
  if (target == "STRING") return latin1ToUtf8(bytes);
  return bytes;
}

std::string X11SelectionText::latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size() + latin1.size() / 8);
  for (const char byte : latin1) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      utf8.push_back(byte);
    } else {
      utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return utf8;
}

std::optional<std::string> X11SelectionText::compoundTextToUtf8(std::string_view compoundText) {
  constexpr char escape = 0x1B;
  std::string latin1;
  latin1.reserve(compoundText.size());
  for (std::size_t index = 0; index < compoundText.size(); ++index) {
    const auto code = static_cast<unsigned char>(compoundText[index]);
    if (code == static_cast<unsigned char>(escape)) {
      const std::string_view sequence = compoundText.substr(index, 3);
      // Designations of the two sets the text starts with change nothing.
      if (sequence != "\x1B(B" && sequence != "\x1B-A") return std::nullopt;
      index += 2;
      continue;
    }
    // Control codes of the upper half (CSI among them, for direction and extensions) are not text.
    if (code >= 0x80 && code < 0xA0) return std::nullopt;
    latin1.push_back(static_cast<char>(code));
  }
  return latin1ToUtf8(latin1);
}

}  // namespace trovane
