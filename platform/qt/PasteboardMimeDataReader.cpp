#include "platform/qt/PasteboardMimeDataReader.h"

#include "foundation/Unicode.h"
#include "platform/PasteboardType.h"
#include "platform/qt/PasteboardColor.h"
#include "platform/qt/PasteboardMimeTypes.h"
#include "platform/qt/PasteboardUriList.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_set>

namespace trovane {

namespace {

// Qt waits 5 s for an X selection owner. No owner that answers takes this long to answer with
// nothing, so an empty answer this late means the owner hangs.
constexpr qint64 hungOwnerMilliseconds = 2000;

}  // namespace

PasteboardMimeDataReader::PasteboardMimeDataReader(std::function<const QMimeData*()> source) : source_(std::move(source)) {}

std::optional<std::string> PasteboardMimeDataReader::request(const QString& mimeType) {
  const QMimeData* mime = ownerStoppedAnswering_ ? nullptr : source_();
  if (!mime) return std::nullopt;
  QElapsedTimer timer;
  timer.start();
  const QByteArray bytes = mime->data(mimeType);
  if (bytes.isEmpty() && timer.elapsed() >= hungOwnerMilliseconds) {
    ownerStoppedAnswering_ = true;
    return std::nullopt;
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void PasteboardMimeDataReader::layOut() {
  if (laidOut_) return;
  laidOut_ = true;
  const QMimeData* mime = source_();
  if (!mime) return;
  QElapsedTimer timer;
  timer.start();
  const QStringList formats = mime->formats();
  if (formats.isEmpty()) {
    ownerStoppedAnswering_ = timer.elapsed() >= hungOwnerMilliseconds;
    return;
  }

  // The content item and the URI items take the place of the first format that gives them.
  enum class Part { content, uris };
  std::vector<Part> order;
  Item content;
  // Each URI once. The set views the texts where the deque keeps them (its elements never move),
  // so a list of a million URIs is not copied a second time to be told apart.
  std::deque<std::string> uris;
  std::unordered_set<std::string_view> seenUris;
  const auto addUris = [&](std::vector<std::string> found) {
    if (std::find(order.begin(), order.end(), Part::uris) == order.end()) order.push_back(Part::uris);
    seenUris.reserve(seenUris.size() + found.size());
    for (auto& uri : found) {
      if (seenUris.contains(uri)) continue;
      uris.push_back(std::move(uri));
      seenUris.insert(uris.back());
    }
  };

  for (const QString& format : formats) {
    const QByteArray name = format.toUtf8();
    const std::string_view mimeType(name.constData(), static_cast<std::size_t>(name.size()));
    if (!PasteboardMimeTypes::type(mimeType)) {
      if (PasteboardMimeTypes::isUriList(mimeType)) addUris(PasteboardUriList::parse(request(format).value_or("")));
      if (PasteboardMimeTypes::isGnomeCopiedFiles(mimeType)) {
        addUris(PasteboardUriList::parseGnomeCopiedFiles(request(format).value_or("")));
      }
      continue;
    }
    if (std::find(order.begin(), order.end(), Part::content) == order.end()) order.push_back(Part::content);
    const std::string type(*PasteboardMimeTypes::type(mimeType));
    auto held = std::find_if(content.begin(), content.end(), [&](const Representation& r) { return r.type == type; });
    if (held != content.end()) {
      if (PasteboardMimeTypes::readingRank(mimeType) < PasteboardMimeTypes::readingRank(held->mimeType.toStdString())) {
        held->mimeType = format;
      }
      continue;
    }
    content.push_back({type, format, false, std::nullopt});
    if (type == PasteboardMimeTypes::passwordManagerHint) {
      const auto hint = request(format);
      content.back().read = true;
      if (hint) content.back().value = PasteboardValue::data(SharedString(*hint));
      if (hint == PasteboardMimeTypes::passwordManagerSecret) {
        content.push_back({std::string(PasteboardMimeTypes::concealedType), QString(), true, PasteboardValue::data(SharedString())});
      }
    }
  }

  items_.reserve(uris.size() + 1);
  for (const Part part : order) {
    if (part == Part::content) {
      items_.push_back(std::move(content));
      continue;
    }
    for (auto& uri : uris) {
      const std::string_view type = PasteboardUriList::isFileUri(uri) ? PasteboardType::fileURL : PasteboardType::url;
      items_.push_back({{std::string(type), QString(), true, PasteboardValue::string(SharedString(std::move(uri)))}});
    }
  }
}

std::size_t PasteboardMimeDataReader::itemCount() {
  layOut();
  return items_.size();
}

std::vector<std::string> PasteboardMimeDataReader::types(std::size_t item) {
  layOut();
  std::vector<std::string> result;
  if (item >= items_.size()) return result;
  result.reserve(items_[item].size());
  for (const auto& representation : items_[item]) result.push_back(representation.type);
  return result;
}

PasteboardMimeDataReader::Representation* PasteboardMimeDataReader::find(std::size_t item, std::string_view type) {
  layOut();
  if (item >= items_.size()) return nullptr;
  for (auto& representation : items_[item]) {
    if (representation.type == type) return &representation;
  }
  return nullptr;
}

std::optional<PasteboardValue> PasteboardMimeDataReader::readValue(const Representation& representation) {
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
  Representation* representation = find(item, type);
  if (!representation) return std::nullopt;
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
