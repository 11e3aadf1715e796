#pragma once

#include "core/model/PasteboardSnapshot.h"
#include "platform/PasteboardWriting.h"

#include <string>
#include <vector>

namespace trovane {

// Offers one snapshot item exactly as it was captured, followed by marker types that carry the
// empty string. Each type is offered once.
class PasteboardSnapshotItemWriter final : public PasteboardWriting {
 public:
  PasteboardSnapshotItemWriter(PasteboardSnapshot::Item item, std::vector<std::string> markerTypes);

  const PasteboardSnapshot::Item& item() const { return item_; }
  const std::vector<std::string>& markerTypes() const { return markerTypes_; }

  std::vector<std::string> writableTypes(const Pasteboard& pasteboard) const override;
  PasteboardWritingOptions writingOptions(std::string_view type, const Pasteboard& pasteboard) const override;
  std::optional<PasteboardValue> pasteboardPropertyList(std::string_view type) const override;

 private:
  PasteboardSnapshot::Item item_;
  std::vector<std::string> markerTypes_;
};

}  // namespace trovane
