/*
 * Holds the shelf's counts for the status menu, clamped on construction, and derives the titles
 * and the open-shelf badge from them.
 */
#include "core/policy/presentation/ShelfStatusMenuPresentation.h"

#include "core/model/LocalizedText.h"

#include <algorithm>

namespace trovane {

// Inside the initializers itemCount is the parameter, not the clamped member, so the clearable
// count needs its own clamp: -2 with no clearable count gives 0 for both.
ShelfStatusMenuPresentation::ShelfStatusMenuPresentation(int itemCount, std::optional<int> clearableItemCount,
                                                         bool canUndoLastRemoval,
                                                         std::optional<std::string> emptyShelfDetail)
    : itemCount(std::max(itemCount, 0)),
      clearableItemCount(std::max(clearableItemCount.value_or(itemCount), 0)),
      canUndoLastRemoval(canUndoLastRemoval),
      emptyShelfDetail(std::move(emptyShelfDetail)) {}

std::string ShelfStatusMenuPresentation::openShelfTitle() { return L(LocalizedText("선반 열기")); }
std::string ShelfStatusMenuPresentation::clearShelfTitle() { return L(LocalizedText("선반 비우기")); }
std::string ShelfStatusMenuPresentation::undoLastRemovalTitle() { return L(LocalizedText("마지막 제거 되돌리기")); }

std::optional<std::string> ShelfStatusMenuPresentation::itemCountDetail() const {
  if (itemCount > 0) return L(LocalizedText::format("{0}개", itemCount));
  // This may be absent too, and then there is no badge.
  return emptyShelfDetail;
}

}  // namespace trovane
