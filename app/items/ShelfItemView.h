#pragma once

#include "app/items/ShelfColor.h"
#include "app/items/ShelfItem.h"
#include "app/items/ShelfItemServices.h"
#include "app/items/ShelfThemePalette.h"
#include "core/model/FileActionIdentityRequirement.h"
#include "core/model/FinderColorTag.h"
#include "core/model/ShelfDragIdentityGate.h"
#include "core/model/ShelfSourceState.h"
#include "core/model/TransferOperation.h"
#include "core/policy/layout/ShelfFileArrangement.h"
#include "core/policy/presentation/ShelfItemContextMenuPresentation.h"
#include "foundation/ShelfRect.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QMimeData;

namespace trovane {

class ShelfDecorationImageView;
class ShelfIconButton;
class ShelfItemInfoPopover;
class ShelfRecencyBadgeView;
class ShelfScrapFallbackView;

// The interactive tile of one shelf entry: its file-kind artwork (or the scrap placeholder), its
// name shortened in the middle, a line when the original is missing, changed or unconfirmed, the
// remove button and the selection, hover and arrival tints. It answers clicks (selection, double
// click to open), is the source of the drag-out, and owns the entry's context menu, colour tags,
// accessibility actions and info popover. Made by ShelfFileRowView, which fills itself with it;
// it lives until the shelf's next rebuild and never changes its item.
//
// Callbacks may rebuild the shelf, which hides this view and deletes it later: after calling one,
// the view touches nothing of itself unless a guard shows it still exists.
class ShelfItemView : public QWidget {
  Q_OBJECT

 public:
  enum class Presentation { row, tile, shelfTile };
  using Items = std::vector<ShelfItem>;

  // Only `shelfTile` is built; the shelf asks for no other look.
  ShelfItemView(ShelfItem item, TransferOperation operation, Presentation presentation, bool isSelected,
                QWidget* parent, const ShelfItemServices& services);
  ~ShelfItemView() override;

  // A drag-out was accepted (after `onDragCompleted`).
  std::function<void(const Items&)> onDraggedOut;
  // A drag-out was accepted: the items, the operation taken (DragOperation bits) and where the
  // pointer was, in screen coordinates.
  std::function<void(const Items&, std::uint32_t operation, ShelfPoint screenPoint)> onDragCompleted;
  // A drag-out ended with nothing accepting it.
  std::function<void(const Items&, ShelfPoint screenPoint)> onDropRejected;
  // Remove the item from the shelf (remove button, menu, accessibility action).
  std::function<void(const ShelfItem&)> onCancel;
  // A drag-out or file action was refused because a carried file is not the captured one.
  std::function<void(const Items&, const ShelfDragIdentityRefusal&)> onSourceIdentityRefusal;
  // What the probes of a drag-out or file action found, per entry.
  std::function<void(const std::map<Uuid, ShelfSourceState>&)> onSourceStatesObserved;
  // A status line from an item action.
  std::function<void(const std::string&)> onStatus;
  std::function<void(const ShelfItem&)> onToggleSelection;
  std::function<void(const ShelfItem&)> onSelectSingle;
  std::function<void(const ShelfItem&)> onExtendSelection;
  // Which items a drag-out from this item carries.
  std::function<Items(const ShelfItem&)> itemsToDrag;
  // Re-verifies the item's original before a file action; nothing cancels the action.
  std::function<std::optional<ShelfItem>(const ShelfItem&, FileActionIdentityRequirement)> resolveItemForFileAction;

  // Shows the context menu at a global position and answers the chosen entry (nothing when
  // dismissed). Runs a nested event loop by default; tests replace it.
  std::function<QAction*(QMenu& menu, const QPoint& globalPosition)> presentMenu;
  // Runs a drag with the data and the offered drop actions and answers the action taken. A
  // QDrag by default; tests replace it.
  std::function<Qt::DropAction(std::unique_ptr<QMimeData> data, Qt::DropActions offered)> runDrag;

  const ShelfItem& item() const { return item_; }
  TransferOperation operation() const { return operation_; }
  Presentation presentation() const { return presentation_; }
  // The item's name: the referenced file's last path component, else the snapshot's title.
  std::string itemTitle() const { return item_.title(); }

  bool isSelected() const { return selected_; }
  // Stores the state and recolours (the row's setter).
  void setSelected(bool selected);
  const std::optional<ShelfThemePalette>& themePalette() const { return themePalette_; }
  // Stores the palette and recolours texts and buttons from it (the row's setter).
  void setThemePalette(const ShelfThemePalette& palette);
  std::optional<int> recencyRank() const { return recencyRank_; }
  void setRecencyRank(std::optional<int> rank);
  bool isNewThisSession() const { return isNewThisSession_; }
  void setNewThisSession(bool isNew);
  ShelfFileArrangement arrangement() const { return arrangement_; }
  void setArrangement(ShelfFileArrangement arrangement);
  bool isHovered() const { return isHovered_; }
  void setHovered(bool hovered);

  // Recolours for the current state.
  void applySurfaceColors();
  void refreshAccessibilityLabel();
  // The tile's background colour now (clear when nothing tints it).
  const ShelfColor& surfaceColor() const { return surfaceColor_; }
  // The item title, or the title and the source-state suffix when the original is not verified.
  std::string sourceStateAccessibilityLabel() const;

  // Which widget a point in the parent's coordinates reaches: the remove button on it, else this
  // view; nothing outside or when hidden. Labels and pictures never take clicks.
  QWidget* hitTest(const QPoint& pointInParent);

  // The name fitted to a width, shortened in the middle with the extension kept.
  std::string fittedTitle(double width);
  // How many times names were measured so far (repeated layouts at one width measure nothing).
  int titleMeasureCount() const { return titleMeasureCount_; }

  // The remove button's action.
  void cancelStoredItem();
  // Opens the item's files after re-verification.
  void openItem();
  // The context menu for this item alone, made afresh.
  std::unique_ptr<QMenu> buildContextMenu();
  void performVerb(ShelfItemContextMenuPresentation::Verb verb);
  // The colour submenu over the targets: a colour is checked when every target carries it (tags
  // read now; an unreadable file counts as untagged).
  QMenu* buildTagSubmenu(const std::vector<Url>& targets, QWidget* parent);
  // A colour chosen from the submenu: the targets are re-verified exactly, then tagged.
  void chooseTag(FinderColorTag tag);
  // Removes the colour from every file when all carry it, else adds it to those that lack it.
  void applyTag(FinderColorTag tag, const std::vector<Url>& urls);
  // Runs `work` through the services' file work, or on a thread of its own, then `then` here;
  // false when no thread could start, and then neither runs.
  bool fileWork(std::function<void()> work, std::function<void()> then);
  // The info popover of the first file, after re-verification; an open one is closed first.
  void showInfoPopover();
  ShelfItemInfoPopover* infoPopover() const;
  // The item's file URLs after the owner's re-verification and a fresh identity check of every
  // file; nothing when either refuses (the refusal has been reported) or there is no file.
  std::optional<std::vector<Url>> fileURLsForAction(FileActionIdentityRequirement requirement);

  // Parts, for the row and for tests.
  ShelfIconButton& cancelButton() const { return *cancelButton_; }
  const QLabel& label() const { return *label_; }
  const QLabel& metadataLabel() const { return *metadataLabel_; }
  const ShelfDecorationImageView& iconView() const { return *iconView_; }
  const ShelfScrapFallbackView& scrapFallbackView() const { return *scrapFallbackView_; }
  const ShelfRecencyBadgeView& recencyBadge() const { return *recencyBadge_; }
  // Whether the tile shows the scrap placeholder (no file to show).
  bool showsScrapPlaceholder() const { return !itemURL_; }
  // Colours of the texts, the remove button's tint follows the secondary one.
  const ShelfColor& labelColor() const { return labelColor_; }
  const ShelfColor& secondaryColor() const { return secondaryColor_; }

  // The press being tracked, for the drag-out.
  const std::optional<QPoint>& mouseDownLocation() const { return mouseDownLocation_; }
  bool didDragSinceMouseDown() const { return didDragSinceMouseDown_; }
  bool isDraggingSessionActive() const { return isDraggingSessionActive_; }
  // The items of the running drag-out; empty otherwise.
  const Items& draggedItems() const { return draggedItems_; }

  // Probes every file the items would hand out and asks the identity gate; nothing when no item
  // carries a file. Without a probe service every file counts as unverifiable.
  std::optional<ShelfDragIdentityAssessment> assessSourceIdentity(const Items& items) const;
  // Runs the identity check and reports it: a refusal at once (states, then the refusal), a
  // pass by publishing the states on a later turn of the event loop. True when the drag may go.
  bool passesSourceIdentityGate(const Items& items);
  // Reports the end of a drag-out: the operation taken (DragOperation bits; 0 for none) and
  // the pointer in screen coordinates.
  // Reports the end of a drag-out of `items` (the dragged ones when empty).
  void completeDragOut(ShelfPoint point, std::uint32_t operation, Items items = {});

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void configure();
  void layoutShelfTile();
  void applyTextColors();
  void configureAccessibilityActions();
  void pressed(QMouseEvent* event);
  // Fresh probes of every file the items hand out (the reference first, then further URLs).
  std::vector<ShelfDragIdentityCandidate> identityCandidates(const Items& items) const;
  // One attempt per press: items, identity gate, then the drag itself.
  void beginDragOut();
  Qt::DropAction runDefaultDrag(std::unique_ptr<QMimeData> data, Qt::DropActions offered, const QImage& preview);

  const ShelfItemServices& services_;
  ShelfItem item_;
  TransferOperation operation_;
  Presentation presentation_;
  bool selected_;
  std::optional<Url> itemURL_;

  ShelfScrapFallbackView* scrapFallbackView_;
  ShelfDecorationImageView* iconView_;
  QLabel* label_;
  QLabel* metadataLabel_;
  ShelfIconButton* cancelButton_;
  ShelfRecencyBadgeView* recencyBadge_;

  std::optional<ShelfThemePalette> themePalette_;
  ShelfColor surfaceColor_;
  ShelfColor labelColor_;
  ShelfColor secondaryColor_;
  std::optional<int> recencyRank_;
  ShelfFileArrangement arrangement_ = ShelfFileArrangement::grid;
  bool isNewThisSession_ = false;
  bool isHovered_ = false;

  std::optional<QPoint> mouseDownLocation_;
  bool mouseDownWasCommand_ = false;
  bool mouseDownWasShift_ = false;
  bool didDragSinceMouseDown_ = false;
  // A press starts at most one drag-out attempt: a refused one is not probed again.
  bool dragAttemptedThisPress_ = false;
  bool isDraggingSessionActive_ = false;
  Items draggedItems_;

  QPointer<ShelfItemInfoPopover> infoPopover_;

  // The last fitted name and the width it was fitted for.
  std::optional<std::pair<double, std::string>> fittedTitle_;
  int titleMeasureCount_ = 0;
};

}  // namespace trovane
