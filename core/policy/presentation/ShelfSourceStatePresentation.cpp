/*
 * Maps the state of an item's file to a localized warning, and joins that warning to the title for
 * accessibility.
 */
#include "core/policy/presentation/ShelfSourceStatePresentation.h"

#include "core/model/LocalizedText.h"

namespace trovane {

std::optional<std::string> ShelfSourceStatePresentation::metadataSuffix(ShelfSourceState state) {
  switch (state) {
    case ShelfSourceState::verified:
      return std::nullopt;
    case ShelfSourceState::missing:
      return L(LocalizedText("원본을 찾을 수 없습니다"));
    case ShelfSourceState::replaced:
      return L(LocalizedText("원본이 바뀌었을 수 있습니다"));
    case ShelfSourceState::unverifiable:
      return L(LocalizedText("원본을 확인하지 못했습니다"));
  }
  // A state without a case above is treated like a verified one and adds no words.
  return std::nullopt;
}

std::string ShelfSourceStatePresentation::accessibilityLabel(const std::string& title, ShelfSourceState state) {
  const auto suffix = metadataSuffix(state);
  // An absent suffix returns the title unchanged, with no trailing dash.
  return suffix ? title + " \u2014 " + *suffix : title;
}

}  // namespace trovane
