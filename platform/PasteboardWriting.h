#pragma once

#include "platform/PasteboardValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

class Pasteboard;

// How a writer gives the value of one type: at once, or promised for later.
enum class PasteboardWritingOptions { none, promised };

// An object that puts one pasteboard item on a pasteboard. The pasteboard asks it for its types,
// the writing options of each type and the value of each type; it keeps the writer as long as it
// needs it.
class PasteboardWriting {
 public:
  virtual ~PasteboardWriting() = default;
  // The types this writer offers to the pasteboard, in order, each once.
  virtual std::vector<std::string> writableTypes(const Pasteboard& pasteboard) const = 0;
  virtual PasteboardWritingOptions writingOptions(std::string_view type, const Pasteboard& pasteboard) const = 0;
  // The value of one offered type; no value for a type the writer does not offer.
  virtual std::optional<PasteboardValue> pasteboardPropertyList(std::string_view type) const = 0;
};

}  // namespace trovane
