/*
 * Chooses the verbs of a shelf item's context menu and translates a verb into its title.
 */
#include "core/policy/presentation/ShelfItemContextMenuPresentation.h"

#include "core/model/LocalizedText.h"

#include <algorithm>

namespace trovane {

ShelfItemContextMenuPresentation::ShelfItemContextMenuPresentation(int fileURLCount)
    : fileURLCount(std::max(fileURLCount, 0)) {}

std::vector<ShelfItemContextMenuPresentation::Verb> ShelfItemContextMenuPresentation::verbs() const {
  // The menu order is that of allVerbs, so a verb added there appears here and also needs a case
  // in title().
  if (fileURLCount > 0) return {allVerbs.begin(), allVerbs.end()};
  return {Verb::removeFromShelf};
}

std::string ShelfItemContextMenuPresentation::title(Verb verb) {
  switch (verb) {
    case Verb::open:
      return L(LocalizedText("열기"));
    case Verb::quickLook:
      return L(LocalizedText("미리보기"));
    case Verb::revealInFinder:
      return L(LocalizedText("Finder에서 보기"));
    case Verb::tag:
      return L(LocalizedText("태그"));
    case Verb::getInfo:
      return L(LocalizedText("정보 가져오기"));
    case Verb::removeFromShelf:
      return L(LocalizedText("선반에서 제거"));
  }
  // Every current verb returns above; a new one without a case would get an empty title.
  return {};
}

}  // namespace trovane
