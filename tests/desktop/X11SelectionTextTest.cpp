// Plain text from selection owners that do not offer UTF-8.

#include "platform/x11/X11SelectionText.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

// Feeds raw selection bytes through X11SelectionText::toUtf8, together with the type the owner put
// on its reply and the target that was asked for. The reply's type decides the decoding where it
// is a known one, so TEXT may come back as Latin-1 or UTF-8; with an odd type the STRING target
// decides. Compound text converts only within ASCII and Latin-1.
TEST(X11SelectionTextTest, TextOfEachTypeBecomesUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string type;
    std::string target;
    // Empty where the whole text is refused: no partly converted prefix comes back, as with "abc"
    // before a cut escape.
    std::optional<std::string> utf8;
  };
  // Latin-1 byte E9 becomes the pair C3 A9. The literal after \x9B is split because the hex escape
  // would otherwise take in the digit 1.
  const std::vector<Case> cases{
      {"UTF-8 stays as it is", "caf\xC3\xA9", "UTF8_STRING", "UTF8_STRING", "caf\xC3\xA9"},
      {"STRING is Latin-1", "caf\xE9 \xC0 la cr\xE8me, \xDF\xFF", "STRING", "STRING",
       "caf\xC3\xA9 \xC3\x80 la cr\xC3\xA8me, \xC3\x9F\xC3\xBF"},
      {"ASCII STRING is unchanged", "plain words\n", "STRING", "STRING", "plain words\n"},
      {"TEXT answered as STRING", "na\xEFve", "STRING", "TEXT", "na\xC3\xAFve"},
      {"TEXT answered as UTF8_STRING", "na\xC3\xAFve", "UTF8_STRING", "TEXT", "na\xC3\xAFve"},
      {"a STRING target given its own odd type", "\xE9t\xE9", "TEXT", "STRING", "\xC3\xA9t\xC3\xA9"},
      {"compound text in its initial sets", "na\xEFve\tdone", "COMPOUND_TEXT", "TEXT", "na\xC3\xAFve\tdone"},
      {"compound text naming ASCII and Latin-1", "\x1B(Babc \x1B-A\xE9", "COMPOUND_TEXT", "TEXT", "abc \xC3\xA9"},
      {"compound text in another set", "\x1B-B\xE9", "COMPOUND_TEXT", "TEXT", std::nullopt},
      {"compound text in a two-byte set", "\x1B$(B\x30\x21", "COMPOUND_TEXT", "TEXT", std::nullopt},
      {"compound text with a direction", "\x9B" "1]abc", "COMPOUND_TEXT", "TEXT", std::nullopt},
      {"compound text cut in an escape", "abc\x1B(", "COMPOUND_TEXT", "TEXT", std::nullopt},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(X11SelectionText::toUtf8(testCase.bytes, testCase.type, testCase.target), testCase.utf8);
  }
}

}  // namespace
}  // namespace trovane
