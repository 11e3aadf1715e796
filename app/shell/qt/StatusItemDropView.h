#pragma once

#include "app/shelf/ShelfDropData.h"
#include "app/shell/StatusItemDropController.h"
#include "app/shell/TrayIconPalette.h"

#include <QMimeData>
#include <QWidget>

#include <functional>
#include <optional>

namespace trovane {

// The icon in an XEmbed tray: draws our basket artwork in the colours chosen for its panel, opens the menu on a click and takes drops through the drop controller, which
// decides what is taken and what a drop does.
class StatusItemDropView final : public QWidget {
 public:
  // `controller` must outlive the view. `ingestPromises` gives the promise ingestion of one drop.
  using PromiseIngestionFactory =
      std::function<StatusItemDropController::PromiseIngestion(const QMimeData& data)>;
  StatusItemDropView(StatusItemDropController& controller, PromiseIngestionFactory ingestPromises);

  std::function<void()> onOpenMenu;
  // A drag over the view was dropped or left it; called after the event was handled.
  std::function<void()> onDragDone;
  // The window laid over the icon while another program drags, not the icon in the tray.
  bool liesOverTheIcon = false;

  // The colours the icon is drawn in, chosen for the panel it sits on.
  void setIconPalette(const TrayIconPalette& palette);
  const TrayIconPalette& iconPalette() const { return palette_; }

  QSize sizeHint() const override { return {24, 24}; }

  // Hides the view and deletes it later, but never while a drop on it is being handled: a drop
  // that waits for its sender's answer runs the event loop meanwhile, and a view deleted there
  // would be gone under the toolkit's feet when the drop returns.
  void retire();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  StatusItemDropController* controller_;
  PromiseIngestionFactory ingestPromises_;
  TrayIconPalette palette_ = TrayIconPalette::forPanel({});
  bool handlingDrop_ = false;
  bool retired_ = false;
};

}  // namespace trovane
