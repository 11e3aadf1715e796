/*
 * Turns the reason a file was held back into a localized sentence or a shelf state by testing
 * which alternative the variant holds; the two text methods differ only in whether they speak of
 * exporting or of a file action.
 */
#include "core/model/ShelfDragIdentityRefusal.h"

#include "core/model/LocalizedText.h"

namespace trovane {

std::string ShelfDragIdentityRefusal::message() const {
  if (is<SourceMissing>()) {
    return L(LocalizedText("원본을 찾을 수 없어 내보내지 않았습니다 — 항목은 선반에 남겨 두었습니다."));
  }
  if (is<SourceReplaced>()) {
    return L(LocalizedText("같은 자리에 다른 파일이 있어 내보내지 않았습니다 — 원본을 확인하십시오."));
  }
  if (is<SourceIdentityUnknown>()) {
    return L(LocalizedText("이 항목은 원본 확인 기록이 없어 내보내지 않았습니다 — 파일을 선반에 다시 올리십시오."));
  }
  // SourceUnverifiable, the one alternative not tested above, ends here.
  return L(LocalizedText("원본을 확인할 수 없어 내보내지 않았습니다 — 항목은 선반에 남겨 두었습니다."));
}

std::string ShelfDragIdentityRefusal::fileActionMessage() const {
  if (is<SourceMissing>()) {
    return L(LocalizedText("원본을 찾을 수 없어 작업하지 않았습니다 — 항목은 선반에 남겨 두었습니다."));
  }
  if (is<SourceReplaced>()) {
    return L(LocalizedText("같은 자리에 다른 파일이 있어 작업하지 않았습니다 — 원본을 확인하십시오."));
  }
  if (is<SourceIdentityUnknown>()) {
    return L(LocalizedText("이 항목은 원본 확인 기록이 없어 작업하지 않았습니다 — 파일을 선반에 다시 올리십시오."));
  }
  return L(LocalizedText("원본을 확인할 수 없어 작업하지 않았습니다 — 항목은 선반에 남겨 두었습니다."));
}

ShelfSourceState ShelfDragIdentityRefusal::sourceState() const {
  if (is<SourceMissing>()) return ShelfSourceState::missing;
  if (is<SourceReplaced>()) return ShelfSourceState::replaced;
  // SourceUnverifiable and SourceIdentityUnknown share this state, although message() words them
  // differently.
  return ShelfSourceState::unverifiable;
}

}  // namespace trovane
