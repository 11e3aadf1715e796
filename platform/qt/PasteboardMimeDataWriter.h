#pragma once

#include "platform/PasteboardValue.h"
#include "platform/PasteboardWriting.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QMimeData;

namespace trovane {

class Pasteboard;

// Puts pasteboard items into the data of one X11 selection or drag (a QMimeData). X11 carries
// one item per selection, so the items merge: every file URL and URL joins one URI list (file
// names become file URLs), and each other type is written once under its MIME types with the
// value of the first item that has it.
struct PasteboardMimeDataWriter {
  using Item = std::vector<std::pair<std::string, PasteboardValue>>;

  // One item per writer, with the first value of each type it offers that the data can carry
  // (promised values are asked for at once). No items when a writer is missing or gives nothing
  // the data can carry, or when there is no writer.
  static std::optional<std::vector<Item>> items(const std::vector<std::shared_ptr<const PasteboardWriting>>& writers,
                                                 const Pasteboard& pasteboard);
  // The items merged into new data, every type in the order it first appears.
  static std::unique_ptr<QMimeData> mimeData(const std::vector<Item>& items);
};

}  // namespace trovane
