#include "app/shell/qt/StatusItemDropView.h"

#include "app/shelf/ShelfDropData.h"
#include "app/shell/qt/TrayGlyph.h"
#include "platform/qt/MimeDataPasteboard.h"
#include "platform/qt/QtScreenSpace.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTimer>

#include <memory>

namespace trovane {

namespace {

ShelfPoint shelfPointAt(const QPoint& global) {
  QtScreenSpace screens;
  return screens.coordinates().toShelf(WindowSystemPoint{double(global.x()), double(global.y())});
}

}  // namespace

StatusItemDropView::StatusItemDropView(StatusItemDropController& controller, PromiseIngestionFactory ingestPromises)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint),
      controller_(&controller),
      ingestPromises_(std::move(ingestPromises)) {
  setWindowTitle(QStringLiteral("Trovane"));
  setToolTip(QStringLiteral("Trovane"));
  setAccessibleName(QStringLiteral("Trovane"));
  setAcceptDrops(true);
  // Trays size an icon from its minimum size hint; without one some give it a single pixel.
  setMinimumSize(22, 22);
  resize(sizeHint());
}

void StatusItemDropView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The square is the icon's shorter side; a translucent icon has no background of its own.
  const qreal side = std::min(width(), height());
  TrayIconPalette palette = palette_;
  if (palette.background && !testAttribute(Qt::WA_TranslucentBackground)) {
    painter.fillRect(rect(), TrayGlyph::color(*palette.background));
  }
  palette.background.reset();
  TrayGlyph::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), palette);
  if (controller_->dragIsOver()) {
    QColor accent = QGuiApplication::palette().color(QPalette::Highlight);
    accent.setAlphaF(0.25);
    QPainterPath highlight;
    highlight.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
    painter.fillPath(highlight, accent);
  }
}

void StatusItemDropView::setIconPalette(const TrayIconPalette& palette) {
  if (palette == palette_) return;
  palette_ = palette;
  update();
}

void StatusItemDropView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (onOpenMenu) onOpenMenu();
}

// A look at the offered formats when the drag enters, none while it moves: a drag of many files is
// not read while it merely passes over the icon.
void StatusItemDropView::dragEnterEvent(QDragEnterEvent* event) {
  // A drag from a window of this process has a source object here.
  const bool isOwnDrag = event->source() != nullptr;
  const bool offersContent = !isOwnDrag && ShelfDropData::offersReadableContent(*event->mimeData());
  ShelfDropData::answer(*event, controller_->dragEntered(offersContent, isOwnDrag));
  update();
}

void StatusItemDropView::dragMoveEvent(QDragMoveEvent* event) {
  ShelfDropData::answer(*event, controller_->dragUpdated(event->source() != nullptr));
}

void StatusItemDropView::dragLeaveEvent(QDragLeaveEvent*) {
  controller_->dragExited();
  update();
  if (onDragDone) QTimer::singleShot(0, this, [done = onDragDone] { done(); });
}

void StatusItemDropView::retire() {
  hide();
  retired_ = true;
  if (!handlingDrop_) deleteLater();
}

// As on the shelf, the drop is answered at once so that its source never gives up waiting: only
// the data is taken here (the source serves it only while the drop is on), and it is split and its
// files are read off the GUI thread. Promised files need the live drop and are asked for here.
void StatusItemDropView::dropEvent(QDropEvent* event) {
  handlingDrop_ = true;
  const QMimeData& data = *event->mimeData();
  const bool isOwnDrag = event->source() != nullptr;
  const ShelfPoint point = shelfPointAt(QCursor::pos());
  bool taken = false;
  if (isOwnDrag) {
    taken = controller_->performCopiedDrop(false, {}, true, point);
  } else if (!ShelfDropData::offersPromise(data)) {
    auto copy = std::make_shared<const ShelfDropData>(ShelfDropData::copying(data));
    taken = controller_->performCopiedDrop(copy->isReadable(), [copy] { return copy->snapshot(); }, false, point);
  } else {
    const MimeDataPasteboard pasteboard(data, std::string(MimeDataPasteboard::dragName));
    const auto ingestion = ingestPromises_ ? ingestPromises_(data) : StatusItemDropController::PromiseIngestion{};
    taken = controller_->performDrop(pasteboard, false, point, ingestion);
  }
  update();
  ShelfDropData::answer(*event, taken);
  if (onDragDone) QTimer::singleShot(0, this, [done = onDragDone] { done(); });
  handlingDrop_ = false;
  // Retired while the drop ran: deleted once the toolkit is done with the drop.
  if (retired_) deleteLater();
}

}  // namespace trovane
