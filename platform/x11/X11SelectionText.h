#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// Plain text from an X selection owner as UTF-8, by the type the owner gave the value (or, when
// that type says nothing, the target asked for). UTF8_STRING is UTF-8; STRING is ISO 8859-1 by
// the selection rules; COMPOUND_TEXT is taken in its ASCII and Latin-1 subset only.
struct X11SelectionText {
  // None when the value is COMPOUND_TEXT that uses another character set.
  static std::optional<std::string> toUtf8(std::string bytes, std::string_view type, std::string_view target);

  static std::string latin1ToUtf8(std::string_view latin1);
  // Compound text whose only character sets are ASCII and the right half of ISO 8859-1 (its
  // initial state, and the designations ESC ( B and ESC - A); none for anything else.
  static std::optional<std::string> compoundTextToUtf8(std::string_view compoundText);
};

}  // namespace trovane
