#include "app/shell/qt/StatusItemDropView.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfSystemSymbols.h"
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

// The tray's own look is unknown: the icon fills its square with the desktop's window colour of
// the appearance in force and draws the glyph in contrast to it.
// A panel that names its foreground colour decides: a light foreground means a dark panel.
bool drawsDark(const std::optional<QColor>& panelForeground) {
  if (panelForeground) return panelForeground->lightnessF() > 0.5;
  return DesktopPreferencesCenter::appearance() == DesktopAppearance::dark;
}
QColor background(const std::optional<QColor>& panelForeground) {
  return drawsDark(panelForeground) ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xef, 0xef, 0xef);
}
QColor glyphColor(const std::optional<QColor>& panelForeground) {
  if (panelForeground) return *panelForeground;
  return drawsDark(panelForeground) ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x20, 0x20, 0x20);
}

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
  connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, this,
          qOverload<>(&QWidget::update));
}

void StatusItemDropView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!testAttribute(Qt::WA_TranslucentBackground)) painter.fillRect(rect(), background(panelForeground_));
  // The basket, else the tray glyph; the square is the icon's shorter side.
  const qreal side = std::min(width(), height());
  const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
  auto image = ShelfSystemSymbols::image("basket.fill", 15);
  if (!image) image = ShelfSystemSymbols::image("tray.fill", 15);
  if (image) image->paintFitted(painter, square.adjusted(side * 0.15, side * 0.15, -side * 0.15, -side * 0.15), glyphColor(panelForeground_));
  if (controller_->dragIsOver()) {
    QColor accent = QGuiApplication::palette().color(QPalette::Highlight);
    accent.setAlphaF(0.25);
    QPainterPath highlight;
    highlight.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
    painter.fillPath(highlight, accent);
  }
}

void StatusItemDropView::setPanelForeground(std::optional<QColor> color) {
  if (color == panelForeground_) return;
  panelForeground_ = color;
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
