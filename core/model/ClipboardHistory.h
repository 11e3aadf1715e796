#pragma once

#include "core/model/PasteboardSnapshot.h"
#include "foundation/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace trovane {

// The last copied contents, newest first: never more than `maximumItemCount` items, and never
// more than `maximumRetainedByteCount` bytes of content together.
class ClipboardHistory {
 public:
  // One capture. Items are identified by `id`.
  struct Item {
    Uuid id;
    PasteboardSnapshot snapshot;

    bool operator==(const Item&) const = default;
  };

  static constexpr std::size_t maximumItemCount = 20;
  // Ten times the capture cap.
  static constexpr std::int64_t maximumRetainedByteCount = 640'000'000;

  // Takes the items in the given order (newest first) within the limits.
  explicit ClipboardHistory(std::vector<Item> items = {});

  // Puts a capture at the front: an item with an equal snapshot moves there with its id, any
  // other capture becomes a new item. Then the oldest items go until the limits hold.
  void record(PasteboardSnapshot snapshot);
  // Removes every item with this id; the rest keep their order.
  void remove(const Uuid& id);
  std::optional<Item> item(const Uuid& id) const;

  const std::vector<Item>& items() const { return items_; }
  bool isEmpty() const { return items_.empty(); }

  // The limit is the same for every history and is not compared.
  bool operator==(const ClipboardHistory& other) const { return items_ == other.items_; }

 private:
  void normalize();

  std::vector<Item> items_;
  std::int64_t byteLimit_ = maximumRetainedByteCount;
};

}  // namespace trovane
