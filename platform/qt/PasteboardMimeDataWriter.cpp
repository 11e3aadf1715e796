/*
 * Works in two steps that have to agree. items asks the writers for their values and keeps those
 * that canCarry accepts; mimeData merges the kept values into one QMimeData. mimeData dereferences
 * bytes and colours without testing them, so its input must meet what canCarry demands. It gathers
 * an ordered list of parts before writing anything, because the URI list is complete only after
 * the last item has been seen.
 */
#include "platform/qt/PasteboardMimeDataWriter.h"

#include "foundation/Url.h"
#include "platform/PasteboardType.h"
#include "platform/qt/PasteboardColor.h"
#include "platform/qt/PasteboardMimeTypes.h"
#include "platform/qt/PasteboardUriList.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <algorithm>
#include <unordered_set>
#include <variant>

namespace trovane {

namespace {

QString qString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Text and data both serve as raw bytes here. Null means the value holds neither.
const SharedString* bytesOf(const PasteboardValue& value) {
  if (const auto* text = value.stringValue()) return text;
  return value.dataValue();
}

// The URIs a value of a URI-list type names: a URL text, or the absolute paths of a file list.
std::vector<std::string> urisOf(std::string_view type, const PasteboardValue& value) {
  std::vector<std::string> uris;
  if (const auto* paths = value.stringArrayValue()) {
    // A path list counts only under the legacy file-names type. A path that gives no file URL is
    // skipped, so three paths with one such among them still make two URIs.
    if (type != PasteboardMimeTypes::filenamesType) return uris;
    for (const auto& path : *paths) {
      if (auto url = Url::fileUrl(path)) uris.push_back(url->absoluteString());
    }
    return uris;
  }
  if (type == PasteboardType::fileURL || type == PasteboardType::url) {
    if (const auto* text = bytesOf(value); text && !text->empty()) uris.push_back(PasteboardUriList::normalized(*text));
  }
  return uris;
}

// Guards the dereferences in mimeData: a colour value of seven bytes, for one, is dropped here and
// never reaches the unchecked conversion there.
bool canCarry(std::string_view type, const PasteboardValue& value) {
  if (PasteboardMimeTypes::isCarriedByUriList(type)) return !urisOf(type, value).empty();
  if (type == PasteboardType::color) return bytesOf(value) && PasteboardColor::color(*bytesOf(value));
  return bytesOf(value) != nullptr;
}

}  // namespace

std::optional<std::vector<PasteboardMimeDataWriter::Item>> PasteboardMimeDataWriter::items(
    const std::vector<std::shared_ptr<const PasteboardWriting>>& writers, const Pasteboard& pasteboard) {
  if (writers.empty()) return std::nullopt;
  std::vector<Item> items;
  items.reserve(writers.size());
  for (const auto& writer : writers) {
    if (!writer) return std::nullopt;
    Item item;
    for (auto& type : writer->writableTypes(pasteboard)) {
      // Looks at what was kept, not at what was tried: a type listed twice is asked for again if
      // its first value couldn't be carried.
      const bool held = std::any_of(item.begin(), item.end(), [&](const auto& entry) { return entry.first == type; });
      if (held) continue;
      auto value = writer->pasteboardPropertyList(type);
      if (value && canCarry(type, *value)) item.emplace_back(std::move(type), std::move(*value));
    }
    if (item.empty()) return std::nullopt;
    items.push_back(std::move(item));
  }
  return items;
}

std::unique_ptr<QMimeData> PasteboardMimeDataWriter::mimeData(const std::vector<Item>& items) {
  // The URI list and the colour take the place where they first appear.
  struct UriList {};
  struct Color {
    QColor color;
  };
  struct Format {
    QString mimeType;
    QByteArray bytes;
  };
  // UriList is an empty placeholder that holds the position. A first item with URL A and a text,
  // then a second with URL B, give the parts UriList, Format, Format (plain text has two MIME
  // types), while `uris` ends as A, B.
  std::vector<std::variant<Format, UriList, Color>> parts;
  bool hasUriList = false;
  std::vector<std::string> uris;
  std::unordered_set<std::string> seenUris;
  // Holds views of the type strings inside `items`, which outlive this set.
  std::unordered_set<std::string_view> writtenTypes;

  for (const auto& item : items) {
    for (const auto& [type, value] : item) {
      if (PasteboardMimeTypes::isCarriedByUriList(type)) {
        if (!hasUriList) parts.emplace_back(UriList{});
        hasUriList = true;
        for (auto& uri : urisOf(type, value)) {
          if (seenUris.insert(uri).second) uris.push_back(std::move(uri));
        }
        continue;
      }
      // The first item with a type wins; later values of that type are left out, unlike URIs,
      // which add up across items.
      if (!writtenTypes.insert(type).second) continue;
      const SharedString& bytes = *bytesOf(value);
      if (type == PasteboardType::color) {
        parts.emplace_back(Color{*PasteboardColor::color(bytes)});
        continue;
      }
      // One copy of the payload, shared by every MIME type it goes under.
      const QByteArray payload(bytes.data(), static_cast<qsizetype>(bytes.size()));
      const auto known = PasteboardMimeTypes::knownMimeTypes(type);
      if (known.empty()) {
        parts.emplace_back(Format{qString(type), payload});
      } else {
        for (const auto mimeType : known) parts.emplace_back(Format{qString(mimeType), payload});
      }
    }
  }

  auto mime = std::make_unique<QMimeData>();
  for (const auto& part : parts) {
    if (const auto* format = std::get_if<Format>(&part)) {
      mime->setData(format->mimeType, format->bytes);
    } else if (const auto* color = std::get_if<Color>(&part)) {
      mime->setColorData(color->color);
    } else {
      mime->setData(qString(PasteboardMimeTypes::uriList), QByteArray::fromStdString(PasteboardUriList::format(uris)));
      std::vector<std::string> fileUris;
      // The GNOME format takes file URIs alone. One file and one web link give both in the URI
      // list but just the file here; links alone leave this format out.
      std::copy_if(uris.begin(), uris.end(), std::back_inserter(fileUris), [](const std::string& uri) { return PasteboardUriList::isFileUri(uri); });
      if (!fileUris.empty()) {
        mime->setData(qString(PasteboardMimeTypes::gnomeCopiedFiles), QByteArray::fromStdString(PasteboardUriList::formatGnomeCopiedFiles(fileUris)));
      }
    }
  }
  return mime;
}

}  // namespace trovane
