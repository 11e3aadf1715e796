#include "core/model/ShelfScrapArchive.h"

#include <algorithm>

namespace trovane {

namespace {

ShelfScrapArchive::Representation archived(const PasteboardSnapshot::Representation& representation) {
  ShelfScrapArchive::Representation result;
  result.type = representation.type;
  const PasteboardValue& value = representation.value;
  if (const auto* text = value.stringValue()) {
    result.string = *text;
  } else if (const auto* bytes = value.dataValue()) {
    result.data = *bytes;
  } else if (const auto* texts = value.stringArrayValue()) {
    result.strings = *texts;
  }
  return result;
}

// A URL text of the file scheme: a scrap never brings back a reference to a file.
bool isFileUrlText(std::string_view type, std::string_view text) {
  if (type != PasteboardType::url) return false;
  const auto url = Url::parse(text);
  return url && url->isFileUrl();
}

bool isFileUrlText(std::string_view type, const SharedString* text) { return text && isFileUrlText(type, text->view()); }

// Whether one URI of a list held as one buffer is archived (as a live representation would be).
bool isArchivableUri(std::string_view type, std::string_view uri) {
  return ShelfScrapArchive::isPersistable(type) && !isFileUrlText(type, uri);
}

// Whether a live representation is archived. A file URL text that the snapshot does not count as
// a file (another host, a relative path, a broken escape) is left out here too: restoring would
// drop it, and a stored entry left with nothing to restore would make the whole document unreadable.
bool isArchivable(const PasteboardSnapshot::Representation& representation) {
  return ShelfScrapArchive::isPersistable(representation.type) &&
         !isFileUrlText(representation.type, representation.value.stringValue());
}

// Whether a stored representation turns back into content: a persistable type, exactly one
// value, and never a URL of the file scheme.
bool isRestorable(const ShelfScrapArchive::Representation& representation) {
  if (!ShelfScrapArchive::isPersistable(representation.type)) return false;
  const int present = int{representation.string.has_value()} + int{representation.data.has_value()} +
                      int{representation.strings.has_value()};
  if (present != 1) return false;
  return !isFileUrlText(representation.type, representation.string ? &*representation.string : nullptr);
}

PasteboardValue restoredValue(const ShelfScrapArchive::Representation& representation) {
  if (representation.string) return PasteboardValue::string(*representation.string);
  if (representation.data) return PasteboardValue::data(*representation.data);
  return PasteboardValue::stringArray(*representation.strings);
}

}  // namespace

bool ShelfScrapArchive::isPersistable(std::string_view type) {
  return std::find(persistableTypes.begin(), persistableTypes.end(), type) != persistableTypes.end();
}

std::optional<ShelfScrapArchive> ShelfScrapArchive::archiving(const PasteboardSnapshot& snapshot) {
  if (snapshot.hasFileURLs()) return std::nullopt;
  // Measure first, so that content too large to archive is never copied. A long URI list held as
  // one buffer is read as it is held: walking its items would make them all, and keep them made
  // for as long as the snapshot lives.
  std::size_t kept = 0;
  std::size_t bytes = 0;
  const bool held = snapshot.forEachHeldUri([&](std::string_view type, std::string_view uri) {
    if (!isArchivableUri(type, uri)) return;
    ++kept;
    bytes += uri.size();
  });
  if (!held) {
    for (const auto& item : snapshot.items) {
      for (const auto& representation : item.representations) {
        if (!isArchivable(representation)) continue;
        ++kept;
        bytes += representation.value.byteCount();
      }
    }
  }
  if (kept == 0 || bytes > maximumArchivedBytes) return std::nullopt;

  ShelfScrapArchive archive;
  if (held) {
    snapshot.forEachHeldUri([&](std::string_view type, std::string_view uri) {
      if (!isArchivableUri(type, uri)) return;
      Representation representation;
      representation.type = std::string(type);
      representation.string = SharedString(uri);
      archive.items.push_back(Item{{std::move(representation)}});
    });
    return archive;
  }
  for (const auto& item : snapshot.items) {
    Item archivedItem;
    for (const auto& representation : item.representations) {
      if (isArchivable(representation)) archivedItem.representations.push_back(archived(representation));
    }
    if (!archivedItem.representations.empty()) archive.items.push_back(std::move(archivedItem));
  }
  return archive;
}

PasteboardSnapshot ShelfScrapArchive::snapshot() const {
  PasteboardSnapshot result;
  for (const auto& item : items) {
    PasteboardSnapshot::Item restored;
    for (const auto& representation : item.representations) {
      if (isRestorable(representation)) restored.representations.push_back({representation.type, restoredValue(representation)});
    }
    if (!restored.representations.empty()) result.items.push_back(std::move(restored));
  }
  return result;
}

bool ShelfScrapArchive::yieldsAnyItem() const {
  return std::any_of(items.begin(), items.end(), [](const Item& item) {
    return std::any_of(item.representations.begin(), item.representations.end(), isRestorable);
  });
}

std::size_t ShelfScrapArchive::representationCount() const {
  std::size_t count = 0;
  for (const auto& item : items) count += item.representations.size();
  return count;
}

void ShelfScrapArchive::write(JsonWriter& writer) const {
  writer.beginObject().key("items").beginArray();
  for (const auto& item : items) {
    writer.beginObject().key("representations").beginArray();
    for (const auto& representation : item.representations) {
      writer.beginObject().key("type").string(representation.type);
      if (representation.string) writer.key("string").string(representation.string->view());
      if (representation.data) writer.key("data").bytes(representation.data->view());
      if (representation.strings) writer.key("strings").strings(*representation.strings);
      writer.endObject();
    }
    writer.endArray().endObject();
  }
  writer.endArray().endObject();
}

ShelfScrapArchive ShelfScrapArchive::read(const JsonReader& reader) {
  ShelfScrapArchive archive;
  reader.member("items").forEachElement([&](const JsonReader& itemReader) {
    Item item;
    itemReader.member("representations").forEachElement([&](const JsonReader& representationReader) {
      Representation representation;
      representation.type = representationReader.member("type").takeString();
      if (const auto text = representationReader.optionalMember("string")) representation.string = SharedString(text->takeString());
      if (const auto bytes = representationReader.optionalMember("data")) representation.data = SharedString(bytes->bytes());
      if (const auto texts = representationReader.optionalMember("strings")) representation.strings = texts->takeStrings();
      item.representations.push_back(std::move(representation));
    });
    archive.items.push_back(std::move(item));
  });
  return archive;
}

bool PasteboardSnapshot::needsRestartLossHint() const {
  if (items.empty() || hasFileURLs()) return false;
  const auto archive = ShelfScrapArchive::archiving(*this);
  if (!archive) return true;
  // A list held as one buffer has one representation per item, counted without making them.
  std::size_t count = 0;
  if (!forEachHeldUri([&](std::string_view, std::string_view) { ++count; })) {
    for (const auto& item : items) count += item.representations.size();
  }
  return archive->representationCount() < count;
}

}  // namespace trovane
