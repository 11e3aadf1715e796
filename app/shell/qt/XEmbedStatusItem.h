#pragma once

#include "app/shell/StatusItemDropController.h"
#include "app/shell/qt/StatusItem.h"
#include "app/shell/qt/StatusItemDropView.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XEmbedSystemTray.h"

#include <QPointer>
#include <QTimer>

#include <chrono>

#include <memory>

namespace trovane {

// The icon docked into an XEmbed tray: our own small window, which takes drops like any window
// (the tray passes the drag on to it). It is shown only once the tray has embedded it, hidden
// when the tray lets it go, and docked afresh into the next tray that comes up.
class XEmbedStatusItem final : public StatusItem {
 public:
  // Whether the desktop has an XEmbed tray now.
  static bool trayIsRunning(X11Connection& connection);

  // `connection` and `controller` must outlive the item.
  XEmbedStatusItem(X11Connection& connection, StatusItemDropController& controller,
                   StatusItemDropView::PromiseIngestionFactory ingestPromises);
  ~XEmbedStatusItem() override;

  void popUpMenu(QMenu& menu) override;
  std::optional<QRect> iconFrame() const override;
  bool acceptsDrops() const override { return true; }
  // Some trays take drags on their panel themselves and never pass them to the docked icon
  // (tint2 handles XDND on its panel for its task buttons). While another program's drag runs, a
  // window of our own that looks like the icon lies over it and takes the drop directly.
  void foreignDragChanged(bool active) override;

  static constexpr std::chrono::milliseconds dragEndPollInterval{100};

  // The icon window, when one exists (for tests).
  StatusItemDropView* view() const { return view_; }

 private:
  // Far enough up and left of the first screen that no part of the icon shows.
  static constexpr int offScreenDistance = 10000;
  void dock();
  void release();
  // Chooses the icon's colours afresh from what the tray and the screen say now.
  void refreshPalette();

  StatusItemDropController* controller_;
  StatusItemDropView::PromiseIngestionFactory ingestPromises_;
  std::unique_ptr<XEmbedSystemTray> tray_;
  void removeDropCatcher();
  // Brings the drop catcher up over the icon. As the drag is first seen, not while the pointer
  // is over the icon already (the next look decides); at a later look, not while the icon itself
  // holds the drag.
  void raiseDropCatcher(bool dragJustSeen);

  QPointer<StatusItemDropView> view_;
  // The tray has taken the icon in: until then it waits off screen and has no frame to show at.
  bool embedded_ = false;
  QPointer<StatusItemDropView> dropCatcher_;
  TrayIconPalette palette_ = TrayIconPalette::forPanel({});
  bool foreignDragActive_ = false;
  // While a drag of another program runs: asks the server whether the button is still down.
  QTimer dragEndWatch_;
};

}  // namespace trovane
