/*
 * Pairs a symbol name with a localized description for each header button, looked up at every
 * call, so a result kept across a language change holds the old text.
 */
#include "core/policy/presentation/ShelfChromeButtonPresentation.h"

#include "core/model/LocalizedText.h"

namespace trovane {

ShelfChromeButtonPresentation ShelfChromeButtonPresentation::clear() {
  return {"trash", L(LocalizedText("선반 비우기"))};
}

ShelfChromeButtonPresentation ShelfChromeButtonPresentation::undoClear() {
  return {"arrow.uturn.backward", L(LocalizedText("마지막 비우기 되돌리기"))};
}

ShelfChromeButtonPresentation ShelfChromeButtonPresentation::quickSelect(ShelfQuickSelection::Target target,
                                                                         bool deselects) {
  // Checked before the target, so both targets share one deselect text.
  if (deselects) return {"checkmark.circle", L(LocalizedText("파일 선택 해제"))};
  switch (target) {
    case ShelfQuickSelection::Target::allFiles:
      return {"checkmark.circle", L(LocalizedText("모든 파일 선택"))};
    case ShelfQuickSelection::Target::newFiles:
      return {"checkmark.circle", L(LocalizedText("이번에 넣은 파일 선택"))};
  }
  // A target without a case above keeps the symbol and gets an empty description.
  return {"checkmark.circle", {}};
}

}  // namespace trovane
