#pragma once

namespace trovane {

// What an emptied shelf does after entries were removed.
struct ShelfLayoutResetPolicy {
  // An empty shelf leaves its expanded layout.
  static constexpr bool shouldResetLayout(bool hasItems) { return !hasItems; }
  // An empty shelf asks to close.
  static constexpr bool shouldCloseAfterStoredItemsRemoved(bool hasItems) { return !hasItems; }
};

}  // namespace trovane
