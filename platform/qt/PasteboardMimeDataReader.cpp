/*
 * Turns selection or drop data into numbered items in two stages. layOut runs once: it asks for
 * the format list, reads the URI lists and a password-manager hint at once, and notes just the
 * names of the other formats. value later fetches a content value on its first use and keeps the
 * answer. Item numbers go through uriIndex, which is meaningful only after layOut, so the item
 * methods run layOut first, directly or through itemCount. Requests share ownerStoppedAnswering_:
 * once it is set, later reads give none without calling the source.
 */
#include "platform/qt/PasteboardMimeDataReader.h"

#include "foundation/Unicode.h"
#include "foundation/UniqueUriListBuilder.h"
#include "platform/PasteboardType.h"
#include "platform/qt/PasteboardColor.h"
#include "platform/qt/PasteboardMimeTypes.h"
#include "platform/qt/PasteboardUriList.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <string_view>

namespace trovane {

namespace {

// Qt waits 5 s for an X selection owner. No owner that answers takes this long to answer with
// nothing, so an empty answer this late means the owner hangs.
constexpr qint64 hungOwnerMilliseconds = 2000;

}  // namespace

PasteboardMimeDataReader::PasteboardMimeDataReader(std::function<const QMimeData*()> source) : source_(std::move(source)) {}

std::optional<QByteArray> PasteboardMimeDataReader::requestBytes(const QString& mimeType) {
  const QMimeData* mime = ownerStoppedAnswering_ ? nullptr : source_();
  if (!mime) return std::nullopt;
  QElapsedTimer timer;
  timer.start();
  QByteArray bytes = mime->data(mimeType);
  // Both conditions are needed. Empty after 3 ms is a real, empty value and is returned as such;
  // ten bytes after 3000 ms are slow but good; only empty after 2000 ms or more marks the owner as
  // hung.
  if (bytes.isEmpty() && timer.elapsed() >= hungOwnerMilliseconds) {
    ownerStoppedAnswering_ = true;
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> PasteboardMimeDataReader::request(const QString& mimeType) {
  const auto bytes = requestBytes(mimeType);
  if (!bytes) return std::nullopt;
  return std::string(bytes->constData(), static_cast<std::size_t>(bytes->size()));
}

void PasteboardMimeDataReader::layOut() {
  if (laidOut_) return;
  // Set before asking, so a null source or an empty format list is final too: the reader then
  // stays at zero items instead of asking again on each call.
  laidOut_ = true;
  const QMimeData* mime = source_();
  if (!mime) return;
  QElapsedTimer timer;
  timer.start();
  const QStringList formats = mime->formats();
  if (formats.isEmpty()) {
    // No formats at once means an empty selection; no formats after the long wait means a hung
    // owner, by the same measure as in requestBytes.
    ownerStoppedAnswering_ = timer.elapsed() >= hungOwnerMilliseconds;
    return;
  }

  // The content item and the URI items take the place of the first format that gives them. Each
  // URI is kept once, read straight from the list's bytes into one buffer.
  bool urisListed = false;
  UniqueUriListBuilder uris;
  const auto addUris = [&](const QString& format, bool gnomeCopiedFiles) {
    // Decided at the first URI list alone. For "text/uri-list", "text/plain" the content is still
    // empty here, so the URIs come first; for the reverse order contentFirst_ stays true. A second
    // URI list must not change the answer.
    if (!urisListed && content_.empty()) contentFirst_ = false;
    urisListed = true;
    // The view made from these bytes is what the parser walks, so they have to stay alive until
    // the visits are over.
    const auto bytes = requestBytes(format);
    if (!bytes) return;
    const std::string_view list(bytes->constData(), static_cast<std::size_t>(bytes->size()));
    // Every URI takes a line; most lines are URIs.
    uris.reserve(static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1, list.size());
    const auto add = [&](std::string_view uri) { uris.add(uri, PasteboardUriList::isFileUri(uri)); };
    if (gnomeCopiedFiles) {
      PasteboardUriList::forEachGnomeCopiedFile(list, add);
    } else {
      PasteboardUriList::forEachUri(list, add);
    }
  };

  for (const QString& format : formats) {
    const QByteArray name = format.toUtf8();
    const std::string_view mimeType(name.constData(), static_cast<std::size_t>(name.size()));
    // No type comes back for URI lists, protocol targets and Qt's own formats alike. The two URI
    // lists are picked out here and the rest are dropped.
    if (!PasteboardMimeTypes::type(mimeType)) {
      if (PasteboardMimeTypes::isUriList(mimeType)) addUris(format, false);
      if (PasteboardMimeTypes::isGnomeCopiedFiles(mimeType)) addUris(format, true);
      continue;
    }
    // An unknown MIME type comes back as a view into `name`, which ends with this round of the
    // loop, so the type needs a string of its own.
    const std::string type(*PasteboardMimeTypes::type(mimeType));
    auto held = std::find_if(content_.begin(), content_.end(), [&](const Representation& r) { return r.type == type; });
    if (held != content_.end()) {
      // One type keeps one representation, in the place of its first format; only the format to
      // read from may change. With "application/rtf" (rank 1) followed by "text/rtf" (rank 0), the
      // value will come from "text/rtf". Equal ranks keep the earlier format.
      if (PasteboardMimeTypes::readingRank(mimeType) < PasteboardMimeTypes::readingRank(held->mimeType.toStdString())) {
        held->mimeType = format;
      }
      continue;
    }
    content_.push_back({type, format, false, std::nullopt});
    // The hint can't wait for its first use: its value decides whether the item lists the
    // concealed type at all.
    if (type == PasteboardMimeTypes::passwordManagerHint) {
      const auto hint = request(format);
      // Marked read even when the request gave nothing, so value doesn't repeat it. These lines
      // must come before the marker is added, while back() is still the hint.
      content_.back().read = true;
      if (hint) content_.back().value = PasteboardValue::data(SharedString(*hint));
      if (hint == PasteboardMimeTypes::passwordManagerSecret) {
        // The marker has no format behind it. Being read already, it never reaches readValue,
        // which would ask for a nameless format.
        content_.push_back({std::string(PasteboardMimeTypes::concealedType), QString(), true, PasteboardValue::data(SharedString())});
      }
    }
  }
  uris_ = uris.take();
}

// With content first and three URIs, item 0 gives none, items 1 to 3 give URIs 0 to 2, and item 4
// gives none. With the URIs first, items 0 to 2 map straight through and item 3 is the content.
// None therefore also covers numbers out of range, which callers tell apart by itemCount.
std::optional<std::size_t> PasteboardMimeDataReader::uriIndex(std::size_t item) const {
  const std::size_t contentItems = content_.empty() ? 0 : 1;
  const std::size_t uriCount = uris_ ? uris_->count() : 0;
  if (contentFirst_) {
    if (item < contentItems || item >= contentItems + uriCount) return std::nullopt;
    return item - contentItems;
  }
  if (item >= uriCount) return std::nullopt;
  return item;
}

std::size_t PasteboardMimeDataReader::itemCount() {
  layOut();
  return (content_.empty() ? 0 : 1) + (uris_ ? uris_->count() : 0);
}

std::shared_ptr<const UriListBuffer> PasteboardMimeDataReader::uriItems() {
  layOut();
  if (!content_.empty() || !uris_ || uris_->empty()) return nullptr;
  return uris_;
}

std::vector<std::string> PasteboardMimeDataReader::types(std::size_t item) {
  std::vector<std::string> result;
  if (item >= itemCount()) return result;
  if (const auto uri = uriIndex(item)) {
    result.emplace_back(uris_->isFileUrl(*uri) ? PasteboardType::fileURL : PasteboardType::url);
    return result;
  }
  result.reserve(content_.size());
  for (const auto& representation : content_) result.push_back(representation.type);
  return result;
}

// The pointer goes into content_, which grows only in layOut; itemCount has run that already, so
// the pointer stays good.
PasteboardMimeDataReader::Representation* PasteboardMimeDataReader::find(std::size_t item, std::string_view type) {
  if (item >= itemCount() || uriIndex(item)) return nullptr;
  for (auto& representation : content_) {
    if (representation.type == type) return &representation;
  }
  return nullptr;
}

std::optional<PasteboardValue> PasteboardMimeDataReader::readValue(const Representation& representation) {
  // A colour is taken from Qt as a QColor and turned back into eight bytes, so it doesn't pass
  // through requestBytes. Data without a colour gives an invalid QColor, which reads as none.
  if (representation.type == PasteboardType::color) {
    const QMimeData* mime = ownerStoppedAnswering_ ? nullptr : source_();
    if (!mime) return std::nullopt;
    const auto color = qvariant_cast<QColor>(mime->colorData());
    if (!color.isValid()) return std::nullopt;
    return PasteboardValue::data(PasteboardColor::bytes(color));
  }
  auto bytes = request(representation.mimeType);
  if (!bytes) return std::nullopt;
  if (PasteboardMimeTypes::readsAsText(representation.type)) return PasteboardValue::string(SharedString(std::move(*bytes)));
  return PasteboardValue::data(SharedString(std::move(*bytes)));
}

std::optional<PasteboardValue> PasteboardMimeDataReader::value(std::size_t item, std::string_view type) {
  layOut();
  if (const auto uri = uriIndex(item)) {
    const bool isFileUrl = uris_->isFileUrl(*uri);
    // A URI item has exactly one type: a file URI asked for as a plain URL gives none.
    if (type != (isFileUrl ? PasteboardType::fileURL : PasteboardType::url)) return std::nullopt;
    return PasteboardValue::string(SharedString(uris_->uri(*uri)));
  }
  Representation* representation = find(item, type);
  if (!representation) return std::nullopt;
  // `read` is kept apart from the value because none is an answer worth keeping too: a failed
  // request isn't sent again.
  if (!representation->read) {
    representation->value = readValue(*representation);
    representation->read = true;
  }
  return representation->value;
}

std::optional<SharedString> PasteboardMimeDataReader::string(std::size_t item, std::string_view type) {
  const auto held = value(item, type);
  if (!held) return std::nullopt;
  if (const auto* text = held->stringValue()) return *text;
  const auto* bytes = held->dataValue();
  // The type is tested before the bytes, so a large image is refused without being scanned as
  // UTF-8.
  if (!bytes || PasteboardMimeTypes::isBinary(type) || !Unicode::isValidUtf8(*bytes)) return std::nullopt;
  return *bytes;
}

std::optional<SharedString> PasteboardMimeDataReader::data(std::size_t item, std::string_view type) {
  const auto held = value(item, type);
  if (!held) return std::nullopt;
  if (const auto* bytes = held->dataValue()) return *bytes;
  if (const auto* text = held->stringValue()) return *text;
  return std::nullopt;
}

}  // namespace trovane
