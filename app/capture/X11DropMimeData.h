#pragma once

#include "app/capture/ForeignDropMimeData.h"
#include "app/capture/PendingDrop.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace trovane {

class X11SelectionReader;

// Reads a pending drop's data from its source as a requestor of its own (a private connection),
// with the drop's time stamp, each format when it is first asked for. A wait ends only when the
// source has been silent for `silence` (no answer, or no next chunk of a long transfer): a source
// that is slow to start or sends a great deal is read to the end, one that hangs costs one bound.
// Made and used on one thread that is not the GUI thread; blocks while the source answers.
class X11DropMimeData final : public ForeignDropMimeData {
 public:
  // `display` empty: DISPLAY. `byteBudget` bounds all the drop's values together.
  X11DropMimeData(const std::string& display, const PendingDrop::Wire& wire, std::chrono::milliseconds silence,
                  std::size_t byteBudget);
  ~X11DropMimeData() override;

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;
  PiecesRead readInPieces(const QString& mimeType, const Piece& piece) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  // MIME type as the toolkit names it, and the target asked of the source.
  std::vector<std::pair<QString, std::string>> formats_;
  std::unique_ptr<X11SelectionReader> reader_;
  bool begun_ = false;
};

}  // namespace trovane
