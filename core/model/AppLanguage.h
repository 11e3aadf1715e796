#pragma once

#include "foundation/RawValue.h"

#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// The interface language preference; the raw value is also its stored form.
enum class AppLanguage { system, korean, english };

template <>
struct RawValueTable<AppLanguage> {
  static constexpr std::array<std::pair<AppLanguage, std::string_view>, 3> entries{{
      {AppLanguage::system, "system"},
      {AppLanguage::korean, "ko"},
      {AppLanguage::english, "en"},
  }};
};

struct AppLanguages {
  // The user-defaults key of the stored value.
  static constexpr std::string_view preferenceKey = "appLanguage";

  // The name shown in the language menu: "시스템" in the interface language, the others as written.
  static std::string displayName(AppLanguage language);
  // Korean or English: `system` follows the first preferred language (Korean when its first
  // "-"-separated piece, lower-cased, is "ko"; English otherwise and for an empty list).
  static AppLanguage resolved(AppLanguage language, const std::vector<std::string>& preferredLanguages);
};

}  // namespace trovane
