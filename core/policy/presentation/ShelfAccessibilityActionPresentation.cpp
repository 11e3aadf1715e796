/*
 * Builds the localized names of the custom accessibility actions for one shelf item, chosen by
 * whether the item carries files.
 */
#include "core/policy/presentation/ShelfAccessibilityActionPresentation.h"

#include "core/model/LocalizedText.h"

#include <algorithm>

namespace trovane {

ShelfAccessibilityActionPresentation::ShelfAccessibilityActionPresentation(int fileURLCount)
    : fileURLCount(std::max(fileURLCount, 0)) {}

std::string ShelfAccessibilityActionPresentation::revealInFinderActionName() { return L(LocalizedText("Finder에서 보기")); }

std::string ShelfAccessibilityActionPresentation::removeActionName() { return L(LocalizedText("선반에서 제거")); }

std::vector<std::string> ShelfAccessibilityActionPresentation::customActionNames() const {
  std::vector<std::string> names;
  // The constructor has already clamped the count, so 0 is the one value that leaves out the
  // Finder action.
  if (fileURLCount > 0) names.push_back(revealInFinderActionName());
  names.push_back(removeActionName());
  return names;
}

}  // namespace trovane
