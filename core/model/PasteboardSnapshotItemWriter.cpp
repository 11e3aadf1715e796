#include "core/model/PasteboardSnapshotItemWriter.h"

#include <algorithm>

namespace trovane {

PasteboardSnapshotItemWriter::PasteboardSnapshotItemWriter(PasteboardSnapshot::Item item, std::vector<std::string> markerTypes)
    : item_(std::move(item)), markerTypes_(std::move(markerTypes)) {}

std::vector<std::string> PasteboardSnapshotItemWriter::writableTypes(const Pasteboard&) const {
  // A type the item holds twice, or a marker it already holds, is offered once, where it first
  // appears.
  std::vector<std::string> types;
  types.reserve(item_.representations.size() + markerTypes_.size());
  const auto offer = [&types](const std::string& type) {
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  };
  for (const auto& representation : item_.representations) offer(representation.type);
  for (const auto& marker : markerTypes_) offer(marker);
  return types;
}

PasteboardWritingOptions PasteboardSnapshotItemWriter::writingOptions(std::string_view, const Pasteboard&) const {
  return PasteboardWritingOptions::none;
}

std::optional<PasteboardValue> PasteboardSnapshotItemWriter::pasteboardPropertyList(std::string_view type) const {
  // A marker carries no content, even when the item also holds that type.
  if (std::find(markerTypes_.begin(), markerTypes_.end(), type) != markerTypes_.end()) return PasteboardValue::string("");
  return item_.value(type);
}

}  // namespace trovane
