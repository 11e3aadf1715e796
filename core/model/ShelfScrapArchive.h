#pragma once

#include "core/model/JsonCoding.h"
#include "core/model/PasteboardSnapshot.h"
#include "foundation/SharedString.h"
#include "platform/PasteboardType.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// The form in which a scrap (content that is not a file) survives a restart inside the state
// file: the textual kinds, up to a fixed size; images and other bulky kinds are left behind.
// Values are shared with the snapshot they come from, so archiving copies no payload.
struct ShelfScrapArchive {
  // An archive made from a snapshot has exactly one of the three values; a stored one may not.
  struct Representation {
    std::string type;
    std::optional<SharedString> string;
    std::optional<SharedString> data;
    std::optional<std::vector<std::string>> strings;

    bool operator==(const Representation&) const = default;
  };

  struct Item {
    std::vector<Representation> representations;

    bool operator==(const Item&) const = default;
  };

  // The archived values of one archive may add up to this many bytes, and no more.
  static constexpr std::size_t maximumArchivedBytes = 1'000'000;
  // The only types archived: plain text, a URL, web content, styled text and a colour.
  static constexpr std::array<std::string_view, 5> persistableTypes{
      PasteboardType::string, PasteboardType::url, PasteboardType::html, PasteboardType::rtf, PasteboardType::color};
  static bool isPersistable(std::string_view type);

  std::vector<Item> items;

  ShelfScrapArchive() = default;
  explicit ShelfScrapArchive(std::vector<Item> items) : items(std::move(items)) {}

  // The archive of a snapshot; no value when the snapshot carries a file URL (files are stored as
  // references), has no persistable representation, or its persistable values exceed
  // `maximumArchivedBytes` together (the scrap is left out whole, never cut). A URL text of the
  // file scheme is never archived, as it is never restored.
  static std::optional<ShelfScrapArchive> archiving(const PasteboardSnapshot& snapshot);

  // The content the archive stands for. Representations of other types, with no value or with
  // more than one, and URLs of the file scheme are dropped, then items left empty; the result may
  // have no item at all.
  PasteboardSnapshot snapshot() const;
  // Whether `snapshot()` has at least one item, found without making it.
  bool yieldsAnyItem() const;

  std::size_t representationCount() const;

  // The stored form: {"items":[{"representations":[{"type":…,"string"|"data"|"strings":…}]}]}.
  void write(JsonWriter& writer) const;
  // A missing "items", "representations" or "type", or a value of the wrong JSON type, is a
  // JsonDecodingError; other keys are ignored and null optional values read as absent.
  static ShelfScrapArchive read(const JsonReader& reader);

  bool operator==(const ShelfScrapArchive&) const = default;
};

}  // namespace trovane
