#pragma once

#include "core/policy/preferences/IdentifiedValue.h"
#include "foundation/Uuid.h"

#include <cstddef>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace trovane {

// The selected shelf entries, by id. Every operation answers a new selection.
struct ShelfSelection {
  std::set<Uuid> selectedIDs;

  ShelfSelection() = default;
  explicit ShelfSelection(std::set<Uuid> selectedIDs) : selectedIDs(std::move(selectedIDs)) {}

  bool isEmpty() const { return selectedIDs.empty(); }
  std::size_t count() const { return selectedIDs.size(); }
  bool isSelected(const Uuid& id) const { return selectedIDs.count(id) != 0; }

  ShelfSelection cleared() const { return {}; }
  // The id removed when selected, otherwise added.
  ShelfSelection toggling(const Uuid& id) const;
  // A range click: without an anchor the clicked id is added; with the anchor and the clicked
  // id both in `orderedIDs` (display order) every id between them, both ends included, is
  // added; otherwise the clicked id alone is selected.
  ShelfSelection extending(const Uuid& clickedID, const std::optional<Uuid>& anchorID,
                           const std::vector<Uuid>& orderedIDs) const;
  ShelfSelection removing(const std::set<Uuid>& ids) const;

  // The selected ids in the order of the entries.
  template <IdentifiedRange Entries>
  std::vector<Uuid> orderedIDs(const Entries& entries) const {
    std::vector<Uuid> ordered;
    for (const auto& entry : entries) {
      if (isSelected(entry.id)) ordered.push_back(entry.id);
    }
    return ordered;
  }

  bool operator==(const ShelfSelection&) const = default;
};

}  // namespace trovane
