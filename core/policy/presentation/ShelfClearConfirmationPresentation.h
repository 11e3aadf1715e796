#pragma once

#include <string>

namespace trovane {

// The texts and buttons of an alert that asks before the shelf is emptied.
struct ShelfClearConfirmationPresentation {
  std::string messageText;
  std::string informativeText;
  std::string cancelTitle;
  std::string cancelKeyEquivalent;
  std::string confirmTitle;
  std::string confirmKeyEquivalent;
  bool confirmIsDestructive = false;

  // Before the shelf is cleared and closed: Escape cancels, Return confirms, and confirming is
  // destructive. Rendered in the current interface language at each call.
  static ShelfClearConfirmationPresentation clearAndClose();

  bool operator==(const ShelfClearConfirmationPresentation&) const = default;
};

}  // namespace trovane
