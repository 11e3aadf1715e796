#pragma once

#include "platform/Pasteboard.h"
#include "platform/qt/PasteboardMimeDataWriter.h"
#include "platform/qt/PasteboardMimeDataReader.h"

#include <QObject>

#include <functional>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QClipboard;

namespace trovane {

// The general pasteboard: the X11 CLIPBOARD selection through QClipboard (never PRIMARY).
//
// The change count is our own: it rises on every change Qt reports for the clipboard (another
// program's copy or our own write) and on clearContents. Reading asks the owner for its types once
// per change and for each value once, when first read; a hung owner costs one Qt timeout per
// change, not one per request.
//
// Clearing empties what this pasteboard shows but leaves the X clipboard as it is; the next write
// replaces its contents in one step (one setMimeData). So a write that fails, or a clear that no
// write follows, never leaves the user's clipboard empty. Writes after a clear add items, which
// merge into one X item (PasteboardMimeDataWriter); when another program copies in between, they
// start afresh.
//
// Lives on the GUI thread, and must not outlive the clipboard.
class ClipboardPasteboard final : public Pasteboard {
 public:
  static constexpr std::string_view generalName = "Apple CFPasteboard general";

  explicit ClipboardPasteboard(QClipboard& clipboard);
  ClipboardPasteboard(const ClipboardPasteboard&) = delete;
  ClipboardPasteboard& operator=(const ClipboardPasteboard&) = delete;

  std::string name() const override { return std::string(generalName); }
  std::int64_t changeCount() const override { return changeCount_; }
  std::size_t itemCount() const override;
  std::vector<std::string> types(std::size_t item) const override;
  std::optional<PasteboardValue> propertyList(std::size_t item, std::string_view type) const override;
  std::optional<SharedString> string(std::size_t item, std::string_view type) const override;
  std::optional<SharedString> data(std::size_t item, std::string_view type) const override;
  std::shared_ptr<const UriListBuffer> uriItems() const override;
  std::int64_t clearContents() override;
  bool writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& writers) override;

  using Pasteboard::types;

  // Asks the server whether the program owns the clipboard now (replaceable). By default the
  // toolkit's own answer, which on X11 only says that ownership was asked for: the server ignores
  // a request stamped later than its own time.
  std::function<bool()> ownsClipboard;

 private:
  void clipboardChanged();
  // The reader of the current contents, made at the first read after a change or a clear.
  PasteboardMimeDataReader& reader() const;

  QClipboard& clipboard_;
  // Receives the clipboard's signals; disconnects them when this pasteboard goes.
  QObject receiver_;
  std::int64_t changeCount_ = 0;
  bool cleared_ = false;
  bool writing_ = false;
  // What this pasteboard wrote since its last clear, while the clipboard still holds it.
  std::vector<PasteboardMimeDataWriter::Item> written_;
  mutable std::optional<PasteboardMimeDataReader> reader_;
};

}  // namespace trovane
