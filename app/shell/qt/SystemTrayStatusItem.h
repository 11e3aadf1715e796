#pragma once

#include "app/shell/qt/StatusItem.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace trovane {

// The icon where the desktop only hosts StatusNotifierItems: Qt's tray icon. Such hosts deliver
// no drops, and some keep the menu they were given, so it is rebuilt when it is about to show and
// whenever the state it shows changes.
class SystemTrayStatusItem final : public StatusItem {
 public:
  SystemTrayStatusItem();

  void popUpMenu(QMenu& menu) override;
  std::optional<QRect> iconFrame() const override;
  bool acceptsDrops() const override { return false; }
  void menuStateChanged() override;

 private:
  QSystemTrayIcon icon_;
  QMenu keptMenu_;
};

}  // namespace trovane
