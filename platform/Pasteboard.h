#pragma once

#include "foundation/SharedString.h"
#include "foundation/UriListBuffer.h"
#include "platform/PasteboardType.h"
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

  // When every item holds one URI and nothing else (a copied file list): their URIs in item order,
  // each once, held as one buffer, so that a long list is taken without a call per item. Null for
  // any other content, and from a pasteboard that does not hold its items so. The items read the
  // same either way: a file URI as the file-URL type, any other as the URL type.
  virtual std::shared_ptr<const UriListBuffer> uriItems() const { return nullptr; }

  // Empties the pasteboard and answers the new change count, higher than before.
  virtual std::int64_t clearContents() = 0;
  // Adds one item per writer, in order, with the value of each type the writer offers. Answers
  // whether the pasteboard took them; on false nothing was added.
  virtual bool writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& writers) = 0;

  // The types of the items of a list of URIs, in item order, each once.
  static std::vector<std::string> typesOfUris(const UriListBuffer& uris) {
    std::vector<std::string> types;
    if (uris.empty()) return types;
    const bool fileFirst = uris.isFileUrl(0);
    types.emplace_back(fileFirst ? PasteboardType::fileURL : PasteboardType::url);
    const std::size_t ofFirstType = fileFirst ? uris.fileUrlCount() : uris.count() - uris.fileUrlCount();
    if (ofFirstType != uris.count()) types.emplace_back(fileFirst ? PasteboardType::url : PasteboardType::fileURL);
    return types;
  }

  // Every type of every item, in item order, each once.
  std::vector<std::string> types() const {
    std::vector<std::string> all;
    // A copied file list answers from its counts, not from a million items.
    if (const auto uris = uriItems()) return typesOfUris(*uris);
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
