#pragma once

#include "foundation/Date.h"
#include "core/model/AppLanguage.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace trovane {

// How the info popover writes dates and file sizes: in the user's own locale when it speaks the
// interface language (so an English interface under en_GB writes "16 Dec 2026, 19:42"), else in
// the interface language's own locale, "ko_KR" or "en_US".
struct ShelfItemInfoFormat {
  // The locale for an interface language and the user's locale setting as the environment
  // writes it ("de_DE.UTF-8@euro"; empty, "C" or "POSIX" when none is set).
  static std::string localeName(AppLanguage language, std::string_view userLocale);
  // The user's locale setting: LC_ALL, else LC_TIME, else LANG.
  static std::string userLocaleSetting();
  // The locale's medium date and short time; `timeZone` (an Olson name) for tests, the
  // system's zone when empty.
  static std::string date(Date date, const std::string& locale, std::string_view timeZone = {});
  // A byte count in the locale's digits, as file sizes are counted (powers of 1000): "999 bytes",
  // "12 KB", "1.2 MB"; the word for bytes in the interface language.
  static std::string size(std::uint64_t bytes, const std::string& locale);
};

}  // namespace trovane
