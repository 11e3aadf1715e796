/*
 * Decides from the shelf's snapshots whether the hint about content lost at a restart is due, and
 * supplies its text.
 */
#include "core/policy/presentation/ShelfRestartLossHintPresentation.h"

#include "core/model/LocalizedText.h"

#include <algorithm>

namespace trovane {

std::string ShelfRestartLossHintPresentation::message() {
  return L(LocalizedText("이미지 등 일부 스크랩 내용은 재시작하면 사라집니다"));
}

std::optional<std::string> ShelfRestartLossHintPresentation::message(const std::vector<PasteboardSnapshot>& snapshots) {
  // any_of is false for an empty list, so an empty shelf gives no hint.
  const bool losesContent = std::any_of(snapshots.begin(), snapshots.end(),
                                        [](const PasteboardSnapshot& snapshot) { return snapshot.needsRestartLossHint(); });
  if (!losesContent) return std::nullopt;
  return message();
}

}  // namespace trovane
