#include "app/shell/qt/XEmbedStatusItem.h"

#include "app/capture/GlobalDragMonitor.h"
#include "app/items/DesktopPreferencesCenter.h"

#include <QCursor>
#include <QMenu>

namespace trovane {

bool XEmbedStatusItem::trayIsRunning(X11Connection& connection) {
  return XEmbedSystemTray(connection).manager().has_value();
}

XEmbedStatusItem::XEmbedStatusItem(X11Connection& connection, StatusItemDropController& controller,
                                   StatusItemDropView::PromiseIngestionFactory ingestPromises)
    : controller_(&controller),
      ingestPromises_(std::move(ingestPromises)),
      tray_(std::make_unique<XEmbedSystemTray>(connection)) {
  tray_->onManagerAppeared = [this] {
    if (!view_) dock();
  };
  tray_->onManagerGone = [this] { release(); };
  tray_->onIconReleased = [this](xcb_window_t) { release(); };
  tray_->onIconEmbedded = [this](xcb_window_t icon) {
    if (!view_ || view_->winId() != icon) return;
    embedded_ = true;
    // Mapped before the tray took it in: the tray is told again that it is to be shown.
    tray_->renewEmbedInfo(icon);
    // The panel round the icon is on screen now: its colour decides the icon's, and the icon is
    // drawn from then on.
    refreshPalette();
    view_->setUpdatesEnabled(true);
    if (onDocked) onDocked();
  };
  tray_->onColorsChanged = [this] { refreshPalette(); };
  QObject::connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, &dragEndWatch_,
                   [this] { refreshPalette(); });
  // Drags of other programs bring the drop catcher over the icon until the button goes up.
  tray_->onDragStarted = [this](xcb_window_t) {
    if (!GlobalDragMonitor::isSelfDragActive) foreignDragChanged(true);
  };
  tray_->watchDrags();
  dragEndWatch_.setInterval(dragEndPollInterval);
  QObject::connect(&dragEndWatch_, &QTimer::timeout, [this] {
    if (!tray_->isLeftButtonDown()) {
      foreignDragChanged(false);
    } else if (!dropCatcher_) {
      raiseDropCatcher(false);
    }
  });
  dock();
}

XEmbedStatusItem::~XEmbedStatusItem() {
  tray_.reset();
  delete dropCatcher_.data();
  delete view_.data();
}

void XEmbedStatusItem::dock() {
  if (!tray_->manager()) return;
  auto* view = new StatusItemDropView(*controller_, ingestPromises_);
  // The tray composites an icon with an alpha channel; the window's depth is chosen at creation.
  if (tray_->prefersTranslucentIcons()) view->setAttribute(Qt::WA_TranslucentBackground);
  view->onOpenMenu = [this] {
    if (onOpenMenu) onOpenMenu();
  };
  view_ = view;
  embedded_ = false;
  // The tray's named colours hold already; the panel's own is read once the icon is in it, and
  // until then the icon draws nothing, so the panel never shows it in colours guessed too early.
  refreshPalette();
  view->setUpdatesEnabled(false);
  // Shown before the tray maps it, so the toolkit writes the window's states while it is still
  // unmapped (shown after, it complains of an internal error). Until the tray takes it in, it
  // waits unmanaged and off every screen, so it never flashes as a window of its own.
  view->move(-offScreenDistance, -offScreenDistance);
  view->show();
  tray_->requestDock(static_cast<xcb_window_t>(view->winId()));
}

void XEmbedStatusItem::refreshPalette() {
  const auto rgb = [](const XEmbedSystemTray::Color& color) {
    return TrayIconPalette::Rgb{std::uint8_t(color.red >> 8), std::uint8_t(color.green >> 8), std::uint8_t(color.blue >> 8)};
  };
  TrayIconPalette::Panel panel;
  if (const auto foreground = tray_->foregroundColor()) panel.foreground = rgb(*foreground);
  panel.translucent = view_ && view_->testAttribute(Qt::WA_TranslucentBackground);
  panel.darkAppearance = DesktopPreferencesCenter::appearance() == DesktopAppearance::dark;
  if (view_ && embedded_ && !panel.translucent) {
    if (const auto around = tray_->colorAround(static_cast<xcb_window_t>(view_->winId()))) panel.background = rgb(*around);
  }
  palette_ = TrayIconPalette::forPanel(panel);
  if (view_) view_->setIconPalette(palette_);
  if (dropCatcher_) dropCatcher_->setIconPalette(palette_);
}

// A window the tray let go would stay on screen as a stray square: it is dropped, and the next
// tray gets a new one.
void XEmbedStatusItem::release() {
  if (!view_) return;
  embedded_ = false;
  view_->retire();
  view_.clear();
}

void XEmbedStatusItem::popUpMenu(QMenu& menu) {
  const auto frame = iconFrame();
  menu.exec(frame ? frame->bottomLeft() + QPoint(0, 1) : QCursor::pos());
}

void XEmbedStatusItem::foreignDragChanged(bool active) {
  foreignDragActive_ = active;
  if (active) {
    dragEndWatch_.start();
  } else {
    dragEndWatch_.stop();
  }
  if (!active) {
    // A drop on it is still being handled: it goes once that is done.
    if (dropCatcher_ && !controller_->dragIsOver()) removeDropCatcher();
    return;
  }
  raiseDropCatcher(true);
}

void XEmbedStatusItem::raiseDropCatcher(bool dragJustSeen) {
  if (dropCatcher_) return;
  const auto frame = iconFrame();
  if (!frame) return;
  // Seen late (a busy machine), the drag may be over the icon already, passed to it by the tray:
  // a catcher coming up under it would turn its source to a new target just as the user lets go,
  // and a source that drops only on a target that has answered it (Qt's) would lose the drop. The
  // source's messages to the icon come after the news of the drag's start, so the next look (a
  // poll later) knows whether the icon took it; a drag the tray does not pass on gets the catcher
  // then.
  if (dragJustSeen) {
    const auto pointer = tray_->pointer();
    if (pointer && frame->contains(pointer->x, pointer->y)) return;
  } else if (controller_->dragIsOver()) {
    return;
  }
  // An override-redirect window, mapped last and so above the panel, the size of the icon.
  auto* catcher = new StatusItemDropView(*controller_, ingestPromises_);
  catcher->setAttribute(Qt::WA_ShowWithoutActivating);
  catcher->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  catcher->setWindowTitle(QStringLiteral("Trovane drop"));
  catcher->liesOverTheIcon = true;
  catcher->setIconPalette(palette_);
  catcher->setMinimumSize(frame->size());
  catcher->setGeometry(*frame);
  catcher->onOpenMenu = [this] {
    if (onOpenMenu) onOpenMenu();
  };
  catcher->onDragDone = [this] {
    if (!foreignDragActive_) removeDropCatcher();
  };
  dropCatcher_ = catcher;
  catcher->show();
  catcher->raise();
}

void XEmbedStatusItem::removeDropCatcher() {
  if (!dropCatcher_) return;
  dropCatcher_->retire();
  dropCatcher_.clear();
}

std::optional<QRect> XEmbedStatusItem::iconFrame() const {
  if (!view_ || !embedded_) return std::nullopt;
  const auto frame = tray_->rootFrame(static_cast<xcb_window_t>(view_->winId()));
  if (!frame) return std::nullopt;
  return QRect(frame->x, frame->y, frame->width, frame->height);
}

}  // namespace trovane
