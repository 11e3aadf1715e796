#include "app/shell/qt/StatusItemDropView.h"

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

void StatusItemDropView::dragEnterEvent(QDragEnterEvent* event) {
  const MimeDataPasteboard pasteboard(*event->mimeData(), std::string(MimeDataPasteboard::dragName));
  // A drag from a window of this process has a source object here.
  if (controller_->dragEntered(pasteboard, event->source() != nullptr)) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
  update();
}

void StatusItemDropView::dragMoveEvent(QDragMoveEvent* event) {
  const MimeDataPasteboard pasteboard(*event->mimeData(), std::string(MimeDataPasteboard::dragName));
  if (controller_->dragUpdated(pasteboard, event->source() != nullptr)) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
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

void StatusItemDropView::dropEvent(QDropEvent* event) {
  handlingDrop_ = true;
  const MimeDataPasteboard pasteboard(*event->mimeData(), std::string(MimeDataPasteboard::dragName));
  const auto ingestion = ingestPromises_ ? ingestPromises_(*event->mimeData()) : StatusItemDropController::PromiseIngestion{};
  const bool taken = controller_->performDrop(pasteboard, event->source() != nullptr, shelfPointAt(QCursor::pos()), ingestion);
  update();
  if (taken) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
  if (onDragDone) QTimer::singleShot(0, this, [done = onDragDone] { done(); });
  handlingDrop_ = false;
  // Retired while the drop ran: deleted once the toolkit is done with the drop.
  if (retired_) deleteLater();
}

}  // namespace trovane
