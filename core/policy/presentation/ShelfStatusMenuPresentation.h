#pragma once

#include <optional>
#include <string>

namespace trovane {

// The shelf's items of the status menu: titles, the open-shelf badge and what is enabled.
struct ShelfStatusMenuPresentation {
  int itemCount = 0;
  int clearableItemCount = 0;
  bool canUndoLastRemoval = false;
  // The badge of an empty shelf (the summon hot key's title when one is set).
  std::optional<std::string> emptyShelfDetail;

  // Counts below 0 become 0; an absent clearable count takes the item count.
  ShelfStatusMenuPresentation(int itemCount, std::optional<int> clearableItemCount, bool canUndoLastRemoval,
                              std::optional<std::string> emptyShelfDetail);

  static std::string openShelfTitle();
  static std::string clearShelfTitle();
  static std::string undoLastRemovalTitle();

  // The open-shelf badge: the item count when there are items, else `emptyShelfDetail`.
  std::optional<std::string> itemCountDetail() const;
  bool canOpenShelf() const { return true; }
  bool canClearShelf() const { return clearableItemCount > 0; }

  bool operator==(const ShelfStatusMenuPresentation&) const = default;
};

}  // namespace trovane
