#pragma once

#include "foundation/Url.h"
#include "platform/PasteboardWriting.h"

namespace trovane {

// Offers one file URL: the single type "public.file-url" with the URL's absolute string.
class FilePasteboardWriter final : public PasteboardWriting {
 public:
  explicit FilePasteboardWriter(Url url) : url_(std::move(url)) {}

  const Url& url() const { return url_; }

  std::vector<std::string> writableTypes(const Pasteboard& pasteboard) const override;
  PasteboardWritingOptions writingOptions(std::string_view type, const Pasteboard& pasteboard) const override;
  std::optional<PasteboardValue> pasteboardPropertyList(std::string_view type) const override;

 private:
  Url url_;
};

}  // namespace trovane
