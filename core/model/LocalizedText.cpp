/*
 * Renders texts through AppLocalization, asking for the language on each call; literals are
 * wrapped first.
 */
#include "core/model/LocalizedText.h"

#include "core/model/AppLocalization.h"

namespace trovane {

std::string L(const LocalizedText& text) { return AppLocalization::render(text, AppLocalization::language()); }

std::string L(const char* literal) { return L(LocalizedText(literal)); }

}  // namespace trovane
