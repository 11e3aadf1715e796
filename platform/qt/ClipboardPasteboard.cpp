/*
 * Presents the system clipboard as a pasteboard with its own change count and a cached reader.
 * Reads go through that reader, which is dropped on every change, clear and write, so the next
 * read sees the new contents. Writes gather in `written_`, and each one sends the whole collection
 * again. `writing_` tells the change signal of our own write from that of another program.
 */
#include "platform/qt/ClipboardPasteboard.h"

#include <QClipboard>
#include <QMimeData>

namespace trovane {

ClipboardPasteboard::ClipboardPasteboard(QClipboard& clipboard) : clipboard_(clipboard) {
  QObject::connect(&clipboard_, &QClipboard::changed, &receiver_, [this](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard) clipboardChanged();
  });
}

void ClipboardPasteboard::clipboardChanged() {
  ++changeCount_;
  reader_.reset();
  // During our own write, `writeObjects` settles `cleared_` and `written_` itself once it knows
  // who owns the clipboard.
  if (writing_) return;
  // Another program's copy: it shows, and our next write starts afresh.
  cleared_ = false;
  written_.clear();
}

PasteboardMimeDataReader& ClipboardPasteboard::reader() const {
  // A cleared pasteboard shows nothing, whatever the X clipboard still holds.
  if (!reader_) reader_.emplace([this] { return cleared_ ? nullptr : clipboard_.mimeData(QClipboard::Clipboard); });
  return *reader_;
}

std::size_t ClipboardPasteboard::itemCount() const { return reader().itemCount(); }

std::vector<std::string> ClipboardPasteboard::types(std::size_t item) const { return reader().types(item); }

std::optional<PasteboardValue> ClipboardPasteboard::propertyList(std::size_t item, std::string_view type) const {
  return reader().value(item, type);
}

std::optional<SharedString> ClipboardPasteboard::string(std::size_t item, std::string_view type) const {
  return reader().string(item, type);
}

std::optional<SharedString> ClipboardPasteboard::data(std::size_t item, std::string_view type) const {
  return reader().data(item, type);
}

std::shared_ptr<const UriListBuffer> ClipboardPasteboard::uriItems() const { return reader().uriItems(); }

std::int64_t ClipboardPasteboard::clearContents() {
  // The X clipboard is not touched; this flag alone makes readers see nothing.
  cleared_ = true;
  written_.clear();
  reader_.reset();
  return ++changeCount_;
}

bool ClipboardPasteboard::writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& writers) {
  // The items are made before any state changes, so a failure here leaves clipboard, count and
  // earlier items as they were.
  auto items = PasteboardMimeDataWriter::items(writers, *this);
  if (!items) return false;
  // setMimeData replaces everything, so earlier items must go along. They are joined in a copy,
  // and `written_` takes it only after the ownership check.
  std::vector<PasteboardMimeDataWriter::Item> all = written_;
  all.insert(all.end(), std::make_move_iterator(items->begin()), std::make_move_iterator(items->end()));
  auto mime = PasteboardMimeDataWriter::mimeData(all);

  const auto before = changeCount_;
  writing_ = true;
  clipboard_.setMimeData(mime.release(), QClipboard::Clipboard);
  writing_ = false;
  // The change signal may already have raised the count during the call; this raises it only if no
  // signal came, so a write never goes unnoticed.
  if (changeCount_ == before) ++changeCount_;
  reader_.reset();
  cleared_ = false;
  if (!(ownsClipboard ? ownsClipboard() : clipboard_.ownsClipboard())) {
    // Another program took the clipboard first (a later time stamp): what it holds now stays.
    written_.clear();
    return false;
  }
  written_ = std::move(all);
  return true;
}

}  // namespace trovane
