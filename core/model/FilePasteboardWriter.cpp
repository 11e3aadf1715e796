/*
 * Answers a pasteboard's questions about one stored URL: the type offered is the same constant
 * that a request is checked against, so a request for another type gets no value.
 */
#include "core/model/FilePasteboardWriter.h"

#include "platform/PasteboardType.h"

namespace trovane {

std::vector<std::string> FilePasteboardWriter::writableTypes(const Pasteboard&) const {
  return {std::string(PasteboardType::fileURL)};
}

PasteboardWritingOptions FilePasteboardWriter::writingOptions(std::string_view, const Pasteboard&) const {
  return PasteboardWritingOptions::none;
}

std::optional<PasteboardValue> FilePasteboardWriter::pasteboardPropertyList(std::string_view type) const {
  if (type != PasteboardType::fileURL) return std::nullopt;
  return PasteboardValue::string(url_.absoluteString());
}

}  // namespace trovane
