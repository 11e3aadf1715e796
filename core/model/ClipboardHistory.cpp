/*
 * Keeps clipboard captures newest first and without repeats made by recording. The constructor and
 * `record` both end in `normalize`, which drops items from the back until the limits hold.
 */
#include "core/model/ClipboardHistory.h"

#include <algorithm>

namespace trovane {

ClipboardHistory::ClipboardHistory(std::vector<Item> items) : items_(std::move(items)) { normalize(); }

void ClipboardHistory::record(PasteboardSnapshot snapshot) {
  const auto found =
      std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.snapshot == snapshot; });
  if (found != items_.end()) {
    // Moves the found item to the front and shifts the newer ones back by one, keeping their
    // order.
    std::rotate(items_.begin(), found, found + 1);
  } else {
    items_.insert(items_.begin(), Item{Uuid::random(), std::move(snapshot)});
  }
  normalize();
}

void ClipboardHistory::remove(const Uuid& id) {
  std::erase_if(items_, [&](const Item& item) { return item.id == id; });
}

std::optional<ClipboardHistory::Item> ClipboardHistory::item(const Uuid& id) const {
  const auto found = std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.id == id; });
  if (found == items_.end()) return std::nullopt;
  return *found;
}

void ClipboardHistory::normalize() {
  if (items_.size() > maximumItemCount) items_.resize(maximumItemCount);
  std::int64_t total = 0;
  for (const auto& item : items_) total += item.snapshot.estimatedByteCount();
  // The newest item is not spared: a single capture above the byte limit leaves the history empty.
  while (total > byteLimit_ && !items_.empty()) {
    total -= items_.back().snapshot.estimatedByteCount();
    items_.pop_back();
  }
}

}  // namespace trovane
