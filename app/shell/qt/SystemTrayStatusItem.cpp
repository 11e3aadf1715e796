#include "app/shell/qt/SystemTrayStatusItem.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfSystemSymbols.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>

namespace trovane {

namespace {

QIcon trayIcon() {
  const bool dark = DesktopPreferencesCenter::appearance() == DesktopAppearance::dark;
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  auto image = ShelfSystemSymbols::image("basket.fill", 15);
  if (!image) image = ShelfSystemSymbols::image("tray.fill", 15);
  if (image) image->paintFitted(painter, QRectF(6, 6, 52, 52), dark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x20, 0x20, 0x20));
  return QIcon(pixmap);
}

}  // namespace

SystemTrayStatusItem::SystemTrayStatusItem() {
  icon_.setIcon(trayIcon());
  icon_.setToolTip(QStringLiteral("Trovane"));
  icon_.setContextMenu(&keptMenu_);
  QObject::connect(&keptMenu_, &QMenu::aboutToShow, &keptMenu_, [this] { menuStateChanged(); });
  QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger && onOpenMenu) onOpenMenu();
  });
  QObject::connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, &icon_,
                   [this] { icon_.setIcon(trayIcon()); });
  icon_.show();
}

void SystemTrayStatusItem::popUpMenu(QMenu& menu) { menu.exec(QCursor::pos()); }

std::optional<QRect> SystemTrayStatusItem::iconFrame() const {
  const QRect frame = icon_.geometry();
  if (frame.isEmpty()) return std::nullopt;
  return frame;
}

void SystemTrayStatusItem::menuStateChanged() {
  if (onFillKeptMenu && !keptMenu_.isVisible()) onFillKeptMenu(keptMenu_);
}

}  // namespace trovane
