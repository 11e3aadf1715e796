#pragma once

#include "app/items/ShelfItem.h"
#include "app/items/ShelfItemServices.h"
#include "core/model/TransferOperation.h"
#include "platform/PasteboardWriting.h"

#include <QImage>
#include <Qt>

#include <memory>
#include <vector>

class QMimeData;

namespace trovane {

// Turns shelf items into what a drag-out hands the window system: one pasteboard writer per
// file (or per scrap item), the drag's data built from them through the pasteboard's type table,
// and the picture that follows the pointer. No state.
struct ShelfDragPayload {
  using Writers = std::vector<std::shared_ptr<const PasteboardWriting>>;

  // One file writer per file URL of the entry; a scrap, one writer per snapshot item without
  // marker types; nothing for an empty snapshot.
  static Writers pasteboardWriters(const ShelfItem& item);
  // The writers of every item, in order.
  static Writers pasteboardWriters(const std::vector<ShelfItem>& items);
  // The drag's data: file URLs as one URI list, other types under their MIME types. Null when
  // the writers give nothing a drag can carry.
  static std::unique_ptr<QMimeData> mimeData(const Writers& writers);

  // The file's icon (our artwork, else the desktop's), else the scrap's TIFF or PNG image, else
  // the plain-text icon for text and HTML, else a generic one.
  static QImage previewImage(const ShelfItem& item, const ShelfItemServices& services);
  // The first item's picture repeated once per dragged writer, each 4 points right of and
  // below the one before.
  static QImage bundlePreviewImage(const std::vector<ShelfItem>& items, std::size_t writerCount,
                                   const ShelfItemServices& services);

  // The drop actions a drag-out offers: auto both copy and move, copy or move alone.
  static Qt::DropActions offeredActions(TransferOperation operation);
  // The drag protocol's operation bits of a drop action (none for an ignored drop).
  static std::uint32_t operationBits(Qt::DropAction action);
};

}  // namespace trovane
