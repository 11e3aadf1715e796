#pragma once

#include "app/items/ShelfItemView.h"

#include <QWidget>

namespace trovane {

class ShelfIconButton;

// What the shelf view makes for each entry: the entry's ShelfItemView filling the row and the
// pin button above it. The item view's callbacks are set through the row; the setters change
// selection, colours, recency, arrival and arrangement without a rebuild. A row lives until the
// shelf's next rebuild and never changes its entry.
class ShelfFileRowView : public QWidget {
  Q_OBJECT

 public:
  ShelfFileRowView(ShelfItem item, TransferOperation operation, bool isSelected, QWidget* parent,
                   const ShelfItemServices& services);

  // The shelf view finds rows by `item().id()`.
  const ShelfItem& item() const { return item_; }

  // The pin button was pressed.
  std::function<void(const ShelfItem&)> onTogglePin;

  // The item view, whose callbacks (`onCancel`, `onSelectSingle`, `itemsToDrag`, ...) the shelf
  // view installs here.
  ShelfItemView& itemView() const { return *interactionView_; }

  bool isSelected() const { return interactionView_->isSelected(); }
  void setSelected(bool selected);
  // Recolours on every call, equal palette or not.
  void setThemePalette(const ShelfThemePalette& palette);
  std::optional<int> recencyRank() const { return interactionView_->recencyRank(); }
  void setRecencyRank(std::optional<int> rank) { interactionView_->setRecencyRank(rank); }
  bool isNewThisSession() const { return interactionView_->isNewThisSession(); }
  void setNewThisSession(bool isNew) { interactionView_->setNewThisSession(isNew); }
  ShelfFileArrangement arrangement() const { return interactionView_->arrangement(); }
  void setArrangement(ShelfFileArrangement arrangement);

  // Plays the pin button's press pulse (after a pin toggle rebuilt the rows).
  void pulsePinButton();
  // The pin button's action.
  void togglePin();

  // The pin button on it, else what the item view answers, else the row; nothing outside or
  // when hidden. The point is in the parent's coordinates.
  QWidget* hitTest(const QPoint& pointInParent);

  ShelfIconButton& pinButton() const { return *simplePinButton_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutRow();

  ShelfItem item_;
  ShelfIconButton* simplePinButton_;
  ShelfItemView* interactionView_;
};

}  // namespace trovane
