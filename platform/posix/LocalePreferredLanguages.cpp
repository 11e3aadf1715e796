/*
 * Builds an ordered list of language identifiers from the locale variables of an environment. Each
 * candidate passes through one normalising step and is added only if it is new, so the first
 * mention fixes its rank. LANGUAGE "ko_KR:en" with LANG "en_US.UTF-8" gives ko-KR, en, en-US.
 */
#include "platform/posix/LocalePreferredLanguages.h"

#include "platform/posix/ProcessEnvironment.h"

#include <algorithm>

namespace trovane {

std::optional<std::string> LocalePreferredLanguages::normalizedIdentifier(std::string_view localeName) {
  std::string_view name = localeName;
  // The codeset or modifier goes first, so that "C.UTF-8" is recognised as "C" below.
  if (const auto cut = name.find_first_of(".@"); cut != std::string_view::npos) name = name.substr(0, cut);
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  std::string identifier(name);
  std::replace(identifier.begin(), identifier.end(), '_', '-');
  return identifier;
}

std::vector<std::string> LocalePreferredLanguages::languages() const {
  std::vector<std::string> result;
  const auto add = [&](std::string_view localeName) {
    if (auto identifier = normalizedIdentifier(localeName)) {
      if (std::find(result.begin(), result.end(), *identifier) == result.end()) result.push_back(std::move(*identifier));
    }
  };
  if (const auto list = environment_.value("LANGUAGE")) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      // Without a colon this takes the whole rest; an empty part, as in "de::fr", is dropped by
      // the normalising step.
      add(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const auto value = environment_.value(variable)) add(*value);
  }
  return result;
}

const LocalePreferredLanguages& LocalePreferredLanguages::shared() {
  static const LocalePreferredLanguages languages(ProcessEnvironment::shared());
  return languages;
}

}  // namespace trovane
