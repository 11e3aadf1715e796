/*
 * Keeps items as ordered lists of type and value pairs, and reads single values through one shared
 * lookup. Writing builds the new items aside and appends them only when every writer has given
 * something, so a refused write leaves the contents as they were. Clearing raises the change count
 * and writing does not; a write adds to what is there, so a caller that wants to replace the
 * contents clears first.
 */
#include "platform/memory/MemoryPasteboard.h"

#include "foundation/Uuid.h"

#include <algorithm>

namespace trovane {

MemoryPasteboard::MemoryPasteboard(std::string name) : name_(std::move(name)) {}

// The class cannot be copied, so this relies on the returned object being built straight in the
// caller's place.
MemoryPasteboard MemoryPasteboard::withUniqueName() { return MemoryPasteboard(Uuid::random().uuidString()); }

std::vector<std::string> MemoryPasteboard::types(std::size_t item) const {
  std::vector<std::string> result;
  if (item >= items_.size()) return result;
  result.reserve(items_[item].size());
  for (const auto& [type, value] : items_[item]) result.push_back(type);
  return result;
}

// The pointer leads into items_, so it is good only until the next clear or write; the callers
// copy the value out.
const PasteboardValue* MemoryPasteboard::find(std::size_t item, std::string_view type) const {
  if (item >= items_.size()) return nullptr;
  for (const auto& [candidate, value] : items_[item]) {
    if (candidate == type) return &value;
  }
  return nullptr;
}

std::optional<PasteboardValue> MemoryPasteboard::propertyList(std::size_t item, std::string_view type) const {
  const PasteboardValue* value = find(item, type);
  if (!value) return std::nullopt;
  return *value;
}

std::optional<SharedString> MemoryPasteboard::string(std::size_t item, std::string_view type) const {
  const PasteboardValue* value = find(item, type);
  if (!value || !value->stringValue()) return std::nullopt;
  return *value->stringValue();
}

std::optional<SharedString> MemoryPasteboard::data(std::size_t item, std::string_view type) const {
  const PasteboardValue* value = find(item, type);
  if (!value) return std::nullopt;
  // Text is answered here too, so whatever string finds, data finds as well.
  if (const auto* bytes = value->dataValue()) return *bytes;
  if (const auto* text = value->stringValue()) return *text;
  return std::nullopt;
}

std::int64_t MemoryPasteboard::clearContents() {
  items_.clear();
  return ++changeCount_;
}

bool MemoryPasteboard::writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& writers) {
  // Every writer must give at least one value; otherwise nothing is written.
  std::vector<Item> written;
  written.reserve(writers.size());
  for (const auto& writer : writers) {
    if (!writer) return false;
    Item item;
    for (auto& type : writer->writableTypes(*this)) {
      // A type that already has a value keeps it; one whose value was missing is asked for again
      // if the writer lists it twice.
      const bool alreadyHeld = std::any_of(item.begin(), item.end(), [&](const auto& held) { return held.first == type; });
      if (alreadyHeld) continue;
      // Promised values are asked for at once: a memory pasteboard has no later.
      auto value = writer->pasteboardPropertyList(type);
      if (value) item.emplace_back(std::move(type), std::move(*value));
    }
    if (item.empty()) return false;
    written.push_back(std::move(item));
  }
  if (written.empty()) return false;
  for (auto& item : written) items_.push_back(std::move(item));
  return true;
}

}  // namespace trovane
