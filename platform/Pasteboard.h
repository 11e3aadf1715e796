#pragma once

#include "foundation/SharedString.h"
#include "platform/PasteboardValue.h"
#include "platform/PasteboardWriting.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// A pasteboard: the clipboard, a drag's data or a private named one. It holds items, each
// offering values under types in its own order, and counts its changes.
class Pasteboard {
 public:
  virtual ~Pasteboard() = default;

  virtual std::string name() const = 0;
  // Rises whenever the contents are replaced; never falls.
  virtual std::int64_t changeCount() const = 0;

  virtual std::size_t itemCount() const = 0;
  // The types of item `item` (counted from 0) in the order the item lists them, each once; empty
  // for an item that does not exist.
  virtual std::vector<std::string> types(std::size_t item) const = 0;
  // The value of one type of an item as written (text, bytes or list of texts); no value when the
  // item or the type is missing or the value is none of these kinds.
  virtual std::optional<PasteboardValue> propertyList(std::size_t item, std::string_view type) const = 0;
  // The text of one type of an item; no value when it is not held as text.
  virtual std::optional<SharedString> string(std::size_t item, std::string_view type) const = 0;
  // The bytes of one type of an item (a text gives its UTF-8 bytes); no value when missing or
  // held as a list.
  virtual std::optional<SharedString> data(std::size_t item, std::string_view type) const = 0;

  // Empties the pasteboard and answers the new change count, higher than before.
  virtual std::int64_t clearContents() = 0;
  // Adds one item per writer, in order, with the value of each type the writer offers. Answers
  // whether the pasteboard took them; on false nothing was added.
  virtual bool writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& writers) = 0;

  // Every type of every item, in item order, each once.
  std::vector<std::string> types() const {
    std::vector<std::string> all;
    for (std::size_t item = 0; item < itemCount(); ++item) {
      for (auto& type : types(item)) {
        bool seen = false;
        for (const auto& known : all) seen = seen || known == type;
        if (!seen) all.push_back(std::move(type));
      }
    }
    return all;
  }
};

}  // namespace trovane
