/*
 * Supplies the localized texts and key equivalents of the alert shown before clearing.
 */
#include "core/policy/presentation/ShelfClearConfirmationPresentation.h"

#include "core/model/LocalizedText.h"

namespace trovane {

ShelfClearConfirmationPresentation ShelfClearConfirmationPresentation::clearAndClose() {
  // The values fill the fields in declaration order; two swapped strings would still compile.
  return ShelfClearConfirmationPresentation{
      L(LocalizedText("선반을 비우고 닫겠습니까?")),
      L(LocalizedText("Trovane 선반에서만 항목이 제거됩니다. 원본 파일은 변경되지 않습니다.")),
      L(LocalizedText("취소")),
      std::string(1, '\x1b'),
      L(LocalizedText("비우고 닫기")),
      std::string(1, '\r'),
      true,
  };
}

}  // namespace trovane
