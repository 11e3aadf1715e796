/*
 * Words the message about entries that an undo could not bring back.
 */
#include "core/policy/presentation/ShelfUndoRestorePresentation.h"

#include "core/model/LocalizedText.h"

namespace trovane {

std::optional<std::string> ShelfUndoRestorePresentation::message(int restoredCount, int skippedCount) {
  if (skippedCount <= 0) return std::nullopt;
  // Some entries returned, so only the skipped ones are counted.
  if (restoredCount != 0) return L(LocalizedText::format("{0}개는 원본이 없어 되돌리지 못했습니다.", skippedCount));
  if (skippedCount == 1) return L(LocalizedText("원본이 이미 없어서 되돌리지 못했습니다."));
  // Nothing returned: 0 restored and 3 skipped says that all 3 failed.
  return L(LocalizedText::format("{0}개 모두 원본이 이미 없어서 되돌리지 못했습니다.", skippedCount));
}

}  // namespace trovane
