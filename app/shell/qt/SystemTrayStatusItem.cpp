#include "app/shell/qt/SystemTrayStatusItem.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/shell/qt/TrayGlyph.h"

#include <QCursor>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>

namespace trovane {

namespace {

// The host draws the icon on a panel whose colour we never learn, light or dark: the glyph has
// an outline of the opposite lightness, so it reads on either.
QIcon trayIcon() {
  const bool dark = DesktopPreferencesCenter::appearance() == DesktopAppearance::dark;
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  TrayGlyph::paint(painter, QRectF(0, 0, 64, 64), TrayIconPalette::forUnknownBackground(dark));
  return QIcon(pixmap);
}

}  // namespace

SystemTrayStatusItem::SystemTrayStatusItem() {
  icon_.setIcon(trayIcon());
  icon_.setToolTip(QStringLiteral("Trovane"));
  icon_.setContextMenu(&keptMenu_);
  QObject::connect(&keptMenu_, &QMenu::aboutToShow, &keptMenu_, [this] { menuStateChanged(); });
  // A StatusNotifier host's Activate call waits for its reply, and the menu runs a loop of its
  // own until it closes: the call is answered first, and the menu opens on the next turn.
  QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger) return;
    QMetaObject::invokeMethod(
        &icon_,
        [this] {
          if (onOpenMenu) onOpenMenu();
        },
        Qt::QueuedConnection);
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
