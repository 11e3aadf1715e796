#pragma once

#include "platform/Environment.h"
#include "platform/PreferredLanguages.h"

#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// Preferred languages from the locale variables: the LANGUAGE list, then LC_ALL, LC_MESSAGES
// and LANG. Each is normalised ("ko_KR.UTF-8" reads "ko-KR"); C and POSIX name no language.
class LocalePreferredLanguages final : public PreferredLanguages {
 public:
  explicit LocalePreferredLanguages(const Environment& environment) : environment_(environment) {}
  std::vector<std::string> languages() const override;

  // "ko_KR.UTF-8@euro" -> "ko-KR"; no value for "", "C", "POSIX" and their variants.
  static std::optional<std::string> normalizedIdentifier(std::string_view localeName);
  // The languages of this process's environment.
  static const LocalePreferredLanguages& shared();

 private:
  const Environment& environment_;
};

}  // namespace trovane
