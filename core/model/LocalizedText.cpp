#include "core/model/LocalizedText.h"

#include "core/model/AppLocalization.h"

namespace trovane {

LocalizedText::StringInterpolation::StringInterpolation(std::size_t literalCapacity, std::size_t interpolationCount) {
  key.reserve(literalCapacity + 3 * interpolationCount);
  arguments.reserve(interpolationCount);
}

void LocalizedText::StringInterpolation::appendLiteral(std::string_view literal) { key.append(literal); }

void LocalizedText::StringInterpolation::appendInterpolation(std::string_view value) {
  key.push_back('{');
  key.append(std::to_string(arguments.size()));
  key.push_back('}');
  arguments.emplace_back(value);
}

std::string L(const LocalizedText& text) { return AppLocalization::render(text, AppLocalization::language()); }

std::string L(const char* literal) { return L(LocalizedText(literal)); }

}  // namespace trovane
