/*
 * Serves a drag through QMimeData in one of two modes, fixed at construction: `drop_` set means
 * reading someone else's data, null means filling data of our own. Reads share one cached reader,
 * which must be reset whenever the contents change. Writes collect items and rebuild the data from
 * all of them, until `takeMimeData` hands it over and starts empty again.
 */
#include "platform/qt/MimeDataPasteboard.h"

#include <QMimeData>

namespace trovane {

MimeDataPasteboard::MimeDataPasteboard(const QMimeData& drop, std::string name) : name_(std::move(name)), drop_(&drop) {}

MimeDataPasteboard::MimeDataPasteboard(std::string name) : name_(std::move(name)), owned_(std::make_unique<QMimeData>()) {}

// Defined here because destroying `owned_` needs the complete QMimeData type, which the header
// only declares.
MimeDataPasteboard::~MimeDataPasteboard() = default;

const QMimeData* MimeDataPasteboard::contents() const {
  if (cleared_) return nullptr;
  return drop_ ? drop_ : owned_.get();
}

PasteboardMimeDataReader& MimeDataPasteboard::reader() const {
  // The reader's callback holds `this`, so it fits only this object.
  if (!reader_) reader_.emplace([this] { return contents(); });
  return *reader_;
}

std::unique_ptr<QMimeData> MimeDataPasteboard::takeMimeData() {
  if (drop_) return nullptr;
  auto taken = std::move(owned_);
  // A fresh object replaces the one given away, so `owned_` is never null in this mode and later
  // writes start from nothing.
  owned_ = std::make_unique<QMimeData>();
  written_.clear();
  reader_.reset();
  ++changeCount_;
  return taken;
}

std::size_t MimeDataPasteboard::itemCount() const { return reader().itemCount(); }

std::vector<std::string> MimeDataPasteboard::types(std::size_t item) const { return reader().types(item); }

std::optional<PasteboardValue> MimeDataPasteboard::propertyList(std::size_t item, std::string_view type) const {
  return reader().value(item, type);
}

std::optional<SharedString> MimeDataPasteboard::string(std::size_t item, std::string_view type) const {
  return reader().string(item, type);
}

std::optional<SharedString> MimeDataPasteboard::data(std::size_t item, std::string_view type) const {
  return reader().data(item, type);
}

std::shared_ptr<const UriListBuffer> MimeDataPasteboard::uriItems() const { return reader().uriItems(); }

std::int64_t MimeDataPasteboard::clearContents() {
  if (drop_) {
    // The drop's data is const and not ours, so clearing only hides it.
    cleared_ = true;
  } else {
    owned_ = std::make_unique<QMimeData>();
  }
  written_.clear();
  reader_.reset();
  return ++changeCount_;
}

bool MimeDataPasteboard::writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& writers) {
  if (drop_) return false;
  auto items = PasteboardMimeDataWriter::items(writers, *this);
  if (!items) return false;
  written_.insert(written_.end(), std::make_move_iterator(items->begin()), std::make_move_iterator(items->end()));
  // The previous data is destroyed here, so the reader made over it is dropped below before anyone
  // reads again.
  owned_ = PasteboardMimeDataWriter::mimeData(written_);
  cleared_ = false;
  reader_.reset();
  ++changeCount_;
  return true;
}

}  // namespace trovane
