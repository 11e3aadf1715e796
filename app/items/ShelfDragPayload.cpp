/*
 * Builds what a drag-out needs from shelf items. Items become pasteboard writers, the writers
 * become the drag's MIME data, and their number sets the depth of the stacked preview picture. Two
 * further helpers translate between the transfer policy's operation bits and Qt's drop actions.
 * Nothing is kept from one call to the next.
 */
#include "app/items/ShelfDragPayload.h"

#include "app/items/ShelfBundleResources.h"
#include "app/items/ShelfImage.h"
#include "core/model/FilePasteboardWriter.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "platform/PasteboardType.h"
#include "platform/Workspace.h"
#include "platform/qt/MimeDataPasteboard.h"

#include <QIcon>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace trovane {

namespace {

constexpr int previewSize = 64;
constexpr int stackOffset = 4;
// Pictures beyond this many add nothing one can see.
constexpr std::size_t maximumStackedPictures = 8;

// Gives a null image when the theme lacks the icon, which callers use to move on to their next
// choice. QIcon does not enlarge bitmaps, so the result may be smaller than the preview size.
QImage themeIcon(const QString& name) {
  const QIcon icon = QIcon::fromTheme(name);
  if (icon.isNull()) return {};
  return icon.pixmap(previewSize, previewSize).toImage();
}

QImage drawn(const ShelfImage& image) {
  QImage picture(previewSize, previewSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, and the fitted picture need not cover the whole square.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  image.paintFitted(painter, QRectF(0, 0, previewSize, previewSize), Qt::black);
  return picture;
}

// The image decoded from the first item whose value of the type is bytes; later items are not
// tried when those bytes do not decode.
QImage imageFromSnapshot(const PasteboardSnapshot& snapshot, std::string_view type) {
  for (const auto& item : snapshot.items) {
    const auto value = item.value(type);
    if (!value || !value->dataValue()) continue;
    const SharedString& bytes = *value->dataValue();
    // Undecodable bytes give a null image, which sends previewImage on to its next type.
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
  }
  return {};
}

// Ends in a translucent grey square that needs no theme, so callers can scale the result without
// checking for null.
QImage genericIcon() {
  QImage icon = themeIcon(QStringLiteral("unknown"));
  if (icon.isNull()) icon = themeIcon(QStringLiteral("text-x-generic"));
  if (icon.isNull()) {
    icon = QImage(previewSize, previewSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(128, 128, 128, 96));
  }
  return icon;
}

}  // namespace

ShelfDragPayload::Writers ShelfDragPayload::pasteboardWriters(const ShelfItem& item) {
  Writers writers;
  const auto urls = item.entry.snapshot.fileURLs();
  // File URLs take precedence: once the entry has one, its snapshot items are not written as well,
  // so the drag carries files and not their raw contents.
  if (!urls.empty()) {
    for (const Url& url : urls) writers.push_back(std::make_shared<FilePasteboardWriter>(url));
    return writers;
  }
  for (const auto& snapshotItem : item.entry.snapshot.items) {
    writers.push_back(std::make_shared<PasteboardSnapshotItemWriter>(snapshotItem, std::vector<std::string>{}));
  }
  return writers;
}

ShelfDragPayload::Writers ShelfDragPayload::pasteboardWriters(const std::vector<ShelfItem>& items) {
  Writers writers;
  for (const auto& item : items) {
    auto more = pasteboardWriters(item);
    writers.insert(writers.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return writers;
}

std::unique_ptr<QMimeData> ShelfDragPayload::mimeData(const Writers& writers) {
  if (writers.empty()) return nullptr;
  // The pasteboard lives only for this call; its data is taken out at the end and then belongs to
  // the caller.
  MimeDataPasteboard pasteboard{std::string(MimeDataPasteboard::dragName)};
  pasteboard.clearContents();
  if (!pasteboard.writeObjects(writers)) return nullptr;
  return pasteboard.takeMimeData();
}

QImage ShelfDragPayload::previewImage(const ShelfItem& item, const ShelfItemServices& services) {
  const PasteboardSnapshot& snapshot = item.entry.snapshot;
  const auto urls = snapshot.fileURLs();
  if (!urls.empty()) {
    // An entry with several files is pictured by its first one alone.
    const std::string path = urls.front().path();
    if (const auto artwork = ShelfApprovedArtwork::fileIcon(path, item.isFolder())) return drawn(*artwork);
    const QImage icon = themeIcon(QString::fromStdString(services.workspace->iconNameFromName(path, item.isFolder())));
    if (!icon.isNull()) return icon;
    return genericIcon();
  }
  // TIFF is tried before PNG, and a TIFF that does not decode still leaves PNG its chance.
  for (const std::string_view type : {PasteboardType::tiff, PasteboardType::png}) {
    const QImage image = imageFromSnapshot(snapshot, type);
    if (!image.isNull()) return image;
  }
  if (snapshot.containsType(PasteboardType::string) || snapshot.containsType(PasteboardType::html)) {
    const QImage text = themeIcon(QStringLiteral("text-x-generic"));
    if (!text.isNull()) return text;
  }
  return genericIcon();
}

QImage ShelfDragPayload::bundlePreviewImage(const std::vector<ShelfItem>& items, std::size_t writerCount,
                                            const ShelfItemServices& services) {
  const QImage single = items.empty() ? genericIcon() : previewImage(items.front(), services);
  // Sources come in many sizes, so the picture is fitted into the 64-pixel box with its ratio
  // kept: 200 by 100 becomes 64 by 32.
  const QImage picture = single.scaled(previewSize, previewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // The lower bound of 1 keeps the unsigned `count - 1` from wrapping when there are no writers.
  // Three writers give 8 extra pixels, so a 64 by 64 picture needs a 72 by 72 canvas; twenty
  // writers count as eight and add 28.
  const std::size_t count = std::clamp<std::size_t>(writerCount, 1, maximumStackedPictures);
  const int extra = int(count - 1) * stackOffset;
  QImage bundle(picture.width() + extra, picture.height() + extra, QImage::Format_ARGB32_Premultiplied);
  bundle.fill(Qt::transparent);
  QPainter painter(&bundle);
  // The first picture on top, each further one 4 points right and 4 points lower beneath it.
  for (std::size_t index = count; index-- > 0;) {
    // The index is compared before it is decremented, so 0 is still drawn and the loop then ends.
    // Three copies land at offsets 8, 4 and 0.
    painter.drawImage(QPoint(int(index) * stackOffset, int(index) * stackOffset), picture);
  }
  return bundle;
}

Qt::DropActions ShelfDragPayload::offeredActions(TransferOperation operation) {
  // Only the copy and move bits have a counterpart here; other bits in the mask are dropped.
  const std::uint32_t mask = ShelfTransferPolicy{}.sourceOperationMask(operation);
  Qt::DropActions actions;
  if (mask & DragOperation::copy) actions |= Qt::CopyAction;
  if (mask & DragOperation::move) actions |= Qt::MoveAction;
  return actions;
}

std::uint32_t ShelfDragPayload::operationBits(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction: return DragOperation::copy;
    case Qt::MoveAction:
    // With a target move, the receiver takes over removing the original, but for the protocol bits
    // it is still a move.
    case Qt::TargetMoveAction: return DragOperation::move;
    default: return 0;
  }
}

}  // namespace trovane
