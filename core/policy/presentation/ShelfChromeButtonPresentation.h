#pragma once

#include "core/policy/selection/ShelfQuickSelection.h"

#include <string>

namespace trovane {

// The symbol and accessibility description of one of the shelf's header buttons.
struct ShelfChromeButtonPresentation {
  std::string symbolName;
  std::string accessibilityDescription;

  // Each is rendered in the current interface language at the call.
  static ShelfChromeButtonPresentation clear();
  static ShelfChromeButtonPresentation undoClear();
  // `deselects`: the current selection already is the quick-select target, so pressing clears it.
  static ShelfChromeButtonPresentation quickSelect(ShelfQuickSelection::Target target, bool deselects);

  bool operator==(const ShelfChromeButtonPresentation&) const = default;
};

}  // namespace trovane
