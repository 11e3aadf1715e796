/*
 * Combines an item view that fills the row with a pin button lying over it. The row keeps its own
 * copy of the item for the pin state and the toggle callback, and forwards selection, colours and
 * arrangement to the item view. One layout step places both children, on resize and on a change of
 * arrangement.
 */
#include "app/items/ShelfFileRowView.h"

#include "app/items/ShelfIconButton.h"
#include "app/items/ShelfItemTileLayout.h"
#include "core/model/LocalizedText.h"
#include "platform/qt/ChildFrame.h"

#include <QPointer>

namespace trovane {

// `item_` copies the argument before the item view moves it away. This relies on `item_` being
// declared before `interactionView_` in the class, because members are initialised in declaration
// order.
ShelfFileRowView::ShelfFileRowView(ShelfItem item, TransferOperation operation, bool isSelected, QWidget* parent,
                                   const ShelfItemServices& services)
    : QWidget(parent),
      item_(item),
      simplePinButton_(nullptr),
      interactionView_(new ShelfItemView(std::move(item), operation, ShelfItemView::Presentation::shelfTile,
                                         isSelected, this, services)) {
  simplePinButton_ = new ShelfIconButton(this);
  const bool pinned = item_.entry.isPinned();
  simplePinButton_->setSymbol(pinned ? "pin.fill" : "pin",
                              QString::fromStdString(pinned ? L("고정 해제") : L("고정")), std::nullopt, 14);
  simplePinButton_->setTintColor(pinned ? ShelfPalette::retentionRed() : SystemColor::secondaryLabel());
  // Every row has one: the entry's title tells a screen reader's user whose it is.
  simplePinButton_->setAccessibleDescription(QString::fromStdString(interactionView_->itemTitle()));
  // The QPointer turns null once the row is destroyed, so a late call of the action does nothing.
  simplePinButton_->action = [self = QPointer<ShelfFileRowView>(this)] {
    if (self) self->togglePin();
  };
  // Added after the item view, so it lies above it.
  simplePinButton_->raise();
}

void ShelfFileRowView::setSelected(bool selected) { interactionView_->setSelected(selected); }

void ShelfFileRowView::setThemePalette(const ShelfThemePalette& palette) {
  interactionView_->setThemePalette(palette);
  // The pinned colour stays the same under every palette; only the unpinned one follows it.
  simplePinButton_->setTintColor(item_.entry.isPinned() ? ShelfPalette::retentionRed() : palette.mutedInk());
}

void ShelfFileRowView::setArrangement(ShelfFileArrangement arrangement) {
  if (arrangement == interactionView_->arrangement()) return;
  interactionView_->setArrangement(arrangement);
  layoutRow();
}

void ShelfFileRowView::pulsePinButton() { simplePinButton_->pulse(); }

void ShelfFileRowView::togglePin() {
  if (!onTogglePin) return;
  // The callback may lead to a rebuild that destroys this row, so it gets a local copy and not a
  // reference into the row.
  const ShelfItem item = item_;
  onTogglePin(item);
}

QWidget* ShelfFileRowView::hitTest(const QPoint& pointInParent) {
  if (isHidden()) return nullptr;
  // Without a parent the point is taken to be in the row's own coordinates already.
  const QPoint point = parentWidget() ? mapFromParent(pointInParent) : pointInParent;
  if (!rect().contains(point)) return nullptr;
  if (simplePinButton_->geometry().contains(point)) return simplePinButton_;
  if (QWidget* hit = interactionView_->hitTest(point)) return hit;
  return this;
}

void ShelfFileRowView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutRow();
}

void ShelfFileRowView::layoutRow() {
  interactionView_->setGeometry(rect());
  // Reads the arrangement back from the item view, so a new one must be set there before this
  // runs.
  const auto layout = ShelfItemTileLayout::compute(interactionView_->arrangement(),
                                                   {double(width()), double(height())}, false);
  ChildFrame::place(*simplePinButton_, layout.pinButton);
}

}  // namespace trovane
