#pragma once

#include "platform/Pasteboard.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace trovane {

// A private pasteboard kept in memory: for converting a file into a snapshot, for the guide's
// demonstration clipboard and for tests. Each one is its own pasteboard, whatever its name.
class MemoryPasteboard final : public Pasteboard {
 public:
  explicit MemoryPasteboard(std::string name);
  // A pasteboard named by the text form of a new UUID.
  static MemoryPasteboard withUniqueName();

  MemoryPasteboard(const MemoryPasteboard&) = delete;
  MemoryPasteboard& operator=(const MemoryPasteboard&) = delete;

  std::string name() const override { return name_; }
  std::int64_t changeCount() const override { return changeCount_; }
  std::size_t itemCount() const override { return items_.size(); }
  std::vector<std::string> types(std::size_t item) const override;
  std::optional<PasteboardValue> propertyList(std::size_t item, std::string_view type) const override;
  std::optional<SharedString> string(std::size_t item, std::string_view type) const override;
  std::optional<SharedString> data(std::size_t item, std::string_view type) const override;
  std::int64_t clearContents() override;
  bool writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& writers) override;

  using Pasteboard::types;

 private:
  using Item = std::vector<std::pair<std::string, PasteboardValue>>;
  const PasteboardValue* find(std::size_t item, std::string_view type) const;

  std::string name_;
  std::int64_t changeCount_ = 0;
  std::vector<Item> items_;
};

}  // namespace trovane
