/*
 * Gives a language preference its menu name and reduces it to Korean or English for choosing
 * texts.
 */
#include "core/model/AppLanguage.h"

#include "core/model/LocalizedText.h"
#include "foundation/Unicode.h"

namespace trovane {

std::string AppLanguages::displayName(AppLanguage language) {
  switch (language) {
    case AppLanguage::system:
      return L(LocalizedText("시스템"));
    case AppLanguage::korean:
      return "한국어";
    case AppLanguage::english:
      return "English";
  }
  return {};
}

AppLanguage AppLanguages::resolved(AppLanguage language, const std::vector<std::string>& preferredLanguages) {
  if (language != AppLanguage::system) return language;
  if (preferredLanguages.empty()) return AppLanguage::english;
  // Later preferences are ignored: {"fr", "ko"} gives English.
  const std::string lowered = Unicode::lowercased(preferredLanguages.front());
  std::string_view rest = lowered;
  while (!rest.empty()) {
    const auto dash = rest.find('-');
    const std::string_view piece = rest.substr(0, dash);
    // Empty pieces are skipped, so "-ko" still gives Korean. The whole piece has to match, so
    // "kok-IN" gives English.
    if (!piece.empty()) return piece == "ko" ? AppLanguage::korean : AppLanguage::english;
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 1);
  }
  return AppLanguage::english;
}

}  // namespace trovane
