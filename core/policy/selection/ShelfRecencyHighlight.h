#pragma once

#include "core/policy/preferences/IdentifiedValue.h"
#include "foundation/Uuid.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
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
    const std::size_t count = std::ranges::size(entries);
    if (!applies(count, limit)) return ranked;
    const std::size_t taken = std::min(count, static_cast<std::size_t>(limit));
    ranked.reserve(taken);
    // Plain iterators rather than range adaptors, which clang 14 cannot compile against GCC 12's library.
    auto entry = std::ranges::next(std::ranges::begin(entries), std::ranges::end(entries));
    for (std::size_t i = 0; i < taken; ++i) ranked.push_back((*--entry).id);
    return ranked;
  }

  // Over the clipboard history's items, newest first: the ids of the first `limit` items.
  template <IdentifiedRange Items>
    requires std::ranges::sized_range<const Items>
  static std::vector<Uuid> rankedRecentClipboardItemIDs(const Items& items, int limit) {
    std::vector<Uuid> ranked;
    const std::size_t count = std::ranges::size(items);
    if (!applies(count, limit)) return ranked;
    const std::size_t taken = std::min(count, static_cast<std::size_t>(limit));
    ranked.reserve(taken);
    auto item = std::ranges::begin(items);
    for (std::size_t i = 0; i < taken; ++i, ++item) ranked.push_back((*item).id);
    return ranked;
  }

 private:
  static bool applies(std::size_t count, int limit) { return count >= 2 && limit > 0; }
};

}  // namespace trovane
