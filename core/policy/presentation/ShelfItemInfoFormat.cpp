/*
 * Formats dates and byte counts through ICU and picks the locale to do it in. The environment
 * setting read by userLocaleSetting has the form localeName expects, and the name that returns is
 * what the date and size functions take. Digits and date layout follow that locale, while the word
 * for bytes follows the interface language and the larger unit names are fixed.
 */
#include "core/policy/presentation/ShelfItemInfoFormat.h"

#include "core/model/LocalizedText.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace trovane {

namespace {

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// "de_DE.UTF-8@euro" -> "de_DE"; the C locale names none.
std::string withoutCodesetAndModifier(std::string_view setting) {
  // Without either separator the position is npos, and substr keeps the whole setting.
  const auto end = setting.find_first_of(".@");
  std::string name(setting.substr(0, end));
  if (name == "C" || name == "POSIX") return {};
  return name;
}

std::string_view languagePart(std::string_view name) { return name.substr(0, name.find_first_of("_-")); }

}  // namespace

std::string ShelfItemInfoFormat::localeName(AppLanguage language, std::string_view userLocale) {
  const bool korean = language == AppLanguage::korean;
  const std::string user = withoutCodesetAndModifier(userLocale);
  // With an English interface, "en_GB.UTF-8" stays "en_GB", but "de_DE.UTF-8" fails the comparison
  // and gives "en_US", as does an empty setting.
  if (languagePart(user) == (korean ? "ko" : "en")) return user;
  return korean ? "ko_KR" : "en_US";
}

std::string ShelfItemInfoFormat::userLocaleSetting() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to the empty string counts as unset, and the next one is tried.
    if (value && *value) return value;
  }
  return {};
}

std::string ShelfItemInfoFormat::date(Date date, const std::string& locale, std::string_view timeZone) {
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale(locale.c_str())));
  if (!format) return {};
  if (!timeZone.empty()) {
    // The format takes ownership of the new zone, so it must not be deleted here.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(timeZone.data(), static_cast<int32_t>(timeZone.size())))));
  }
  icu::UnicodeString text;
  // ICU counts dates in milliseconds since 1970.
  format->format(date.unixSeconds() * 1000.0, text);
  return utf8(text);
}

std::string ShelfItemInfoFormat::size(std::uint64_t bytes, const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> number(icu::NumberFormat::createInstance(icu::Locale(locale.c_str()), status));
  const auto written = [&](double value, int fractionDigits) {
    // If ICU gave no formatter, the value is written as a rounded whole number without the
    // locale's digits.
    if (U_FAILURE(status) || !number) return std::to_string(std::llround(value));
    number->setMinimumFractionDigits(fractionDigits);
    number->setMaximumFractionDigits(fractionDigits);
    number->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
    icu::UnicodeString text;
    number->format(value, text);
    return utf8(text);
  };
  if (bytes == 1) return L("1바이트");
  if (bytes < 1000) return L(LocalizedText::format("{0}바이트", written(double(bytes), 0)));
  static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = double(bytes);
  int unit = -1;
  // 1234567 becomes 1234.567 (KB), then 1.234567 (MB), written "1.2 MB" in en_US. Counts below
  // 1000 have returned already, so the loop runs at least once and unit is a valid index
  // afterwards.
  while (value >= 1000 && unit < 5) {
    value /= 1000;
    ++unit;
  }
  // Whole kilobytes; one decimal above, below a hundred.
  const int fractionDigits = unit == 0 || value >= 100 ? 0 : 1;
  return written(value, fractionDigits) + " " + units[unit];
}

}  // namespace trovane
