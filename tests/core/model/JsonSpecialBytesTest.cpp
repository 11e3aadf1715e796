#include "core/model/JsonSpecialBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovane {
namespace {

// What the scans must find: the first quote, backslash or byte below 0x20.
std::size_t expectedOffset(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '"' || byte == '\\' || byte < 0x20) return i;
  }
  return text.size();
}

struct ScanCase {
  const char* name;
  std::string special;  // the byte placed in a run of plain text ("" for none)
};

// Every special byte, at every offset of texts longer than two vector widths, found by both
// scans. Bytes beside the specials in value (0x20, 0x7F, 0x80, 0xE0, '!' and '#' beside the
// quote, '[' and ']' beside the backslash) are not special, so a scan that compares loosely or
// lets a borrow cross a byte fails here.
TEST(JsonSpecialBytesTest, BothScansFindTheFirstSpecialByteAtEveryOffset) {
  const std::vector<ScanCase> cases{
      {"quote", "\""},        {"backslash", "\\"},        {"NUL", std::string(1, '\0')},
      {"line feed", "\n"},    {"unit separator", "\x1F"}, {"none", ""},
      {"quote after NUL", std::string("\0\"", 2)}};
  const std::string plain = "abc \x7F!#[]\x80\xE0\xC3\xA9 Korean \xEB\xB3\xB4 tail of plain text ...";
  for (const auto& scan : cases) {
    for (std::size_t offset = 0; offset <= 40; ++offset) {
      std::string text = plain.substr(0, offset) + scan.special + plain.substr(0, 40 - offset);
      const char* begin = text.data();
      const char* end = begin + text.size();
      const std::size_t expected = expectedOffset(text);
      EXPECT_EQ(JsonSpecialBytes::first(begin, end) - begin, static_cast<std::ptrdiff_t>(expected))
          << scan.name << " at " << offset;
      EXPECT_EQ(JsonSpecialBytes::firstPortable(begin, end) - begin, static_cast<std::ptrdiff_t>(expected))
          << scan.name << " at " << offset;
    }
  }
}

TEST(JsonSpecialBytesTest, StopsAtTheEndItIsGiven) {
  // The quote lies just past the end the scans are handed: they must not look at it.
  const std::string text = std::string(23, 'a') + "\"";
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_EQ(JsonSpecialBytes::first(text.data(), text.data() + length), text.data() + length) << length;
    EXPECT_EQ(JsonSpecialBytes::firstPortable(text.data(), text.data() + length), text.data() + length) << length;
  }
}

}  // namespace
}  // namespace trovane
