#pragma once

#include "core/foundation/Uuid.h"
#include "core/policy/IdentifiedValue.h"

#include <algorithm>
#include <cstddef>
#include <ranges>
#include <vector>

namespace trovane {

// Which items carry a recency mark: position 0 of an answer is the most recent, position 1 the
// one before. A lone item carries none.
struct ShelfRecencyHighlight {
  // Over the shelf's entries, oldest first: the ids of the last `limit` entries, newest first.
  template <IdentifiedRange Entries>
    requires std::ranges::bidirectional_range<const Entries> && std::ranges::sized_range<const Entries>
  static std::vector<Uuid> rankedRecentFileEntryIDs(const Entries& entries, int limit) {
    std::vector<Uuid> ranked;
    if (!applies(std::ranges::size(entries), limit)) return ranked;
    for (const auto& entry : entries | std::views::reverse | std::views::take(limit)) ranked.push_back(entry.id);
    return ranked;
  }

  // Over the clipboard history's items, newest first: the ids of the first `limit` items.
  template <IdentifiedRange Items>
    requires std::ranges::sized_range<const Items>
  static std::vector<Uuid> rankedRecentClipboardItemIDs(const Items& items, int limit) {
    std::vector<Uuid> ranked;
    if (!applies(std::ranges::size(items), limit)) return ranked;
    for (const auto& item : items | std::views::take(limit)) ranked.push_back(item.id);
    return ranked;
  }

 private:
  static bool applies(std::size_t count, int limit) { return count >= 2 && limit > 0; }
};

}  // namespace trovane
