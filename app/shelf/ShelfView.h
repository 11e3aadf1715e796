#pragma once

// moc cannot read the standard library's concepts that the core's selection rules use; it needs
// nothing of these headers.
#ifndef Q_MOC_RUN
#include "app/capture/PendingDrop.h"
#include "app/capture/PromiseDropDeliveryState.h"
#include "app/capture/PromisedFileIngestor.h"
#include "app/items/ShelfItem.h"
#include "app/items/ShelfThemePalette.h"
#include "app/shelf/ShelfContents.h"
#include "app/shelf/ShelfDropCoordinator.h"
#include "app/shelf/ShelfDropData.h"
#include "app/shelf/ShelfHitTest.h"
#include "app/shelf/ShelfMarqueeController.h"
#include "app/shelf/ShelfViewLayout.h"
#include "app/shelf/ShelfViewServices.h"
#include "core/model/ClipboardHistory.h"
#include "core/model/FileActionIdentityRequirement.h"
#include "core/model/ShelfEntry.h"
#include "core/model/TransferOperation.h"
#include "core/policy/layout/ShelfResizeCorner.h"
#include "core/policy/preferences/PreferenceValues.h"
#include "foundation/ShelfRect.h"
#endif

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QScrollArea;

namespace trovane {

class ShelfArtworkLabel;
class ShelfClipboardChipView;
class ShelfEmptyIllustrationView;
class ShelfFileRowView;
class ShelfGlassBackgroundView;
class ShelfIconButton;
class ShelfOperationPopUpButton;
class PromisedFileIngestor;
class ShelfOverlayView;
class ShelfResizeGrip;
class ShelfTrafficLightGroup;

// The content of the shelf panel: its own window buttons, the transfer-operation control and
// three header buttons, the file area (a grid or list of rows), the clipboard strip, the
// empty-shelf illustration and the marquee. It owns the shelf's contents and talks to its owners
// only through the callbacks below, each called only when set.
//
// Rows and chips are rebuilt from their own handlers and while a drag-out or a menu runs a
// nested event loop: a replaced row or chip is hidden at once and deleted only once no such loop
// can still be running its code, and a rebuild asked for during a drag-out waits until the drag
// has returned.
class ShelfView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int standardWidth = 500;
  static constexpr int standardHeight = 620;
  using Items = std::vector<ShelfItem>;

  explicit ShelfView(const ShelfViewServices& services, QWidget* parent = nullptr);
  ~ShelfView() override;

  // The owners' callbacks.
  std::function<void()> onRequestClose;
  std::function<void()> onRequestClearAndClose;
  std::function<void(const ShelfItem&, std::uint32_t operation, ShelfPoint screenPoint)> onItemDragCompleted;
  std::function<void()> onPreferredSizeChanged;
  std::function<void()> onLayoutResetRequested;
  std::function<void(const std::vector<ShelfEntry>&)> onEntriesChanged;
  // Corner, panel frame at the start, pointer at the start, pointer now (screen coordinates).
  std::function<void(ShelfResizeCorner, ShelfRect, ShelfPoint, ShelfPoint)> onManualResize;
  std::function<void(ShelfRect)> onManualFrameChangeEnded;
  std::function<void(const Items&, const std::string&)> onTransferRejected;
  std::function<void(const Items&, const std::string&)> onTransferUnverified;
  std::function<void()> onRequestShake;
  std::function<bool(const ClipboardHistory::Item&)> onClipboardChipClicked;
  std::function<void(const ClipboardHistory::Item&)> onClipboardChipDeleted;
  std::function<void(const std::string&)> onStatusMessage;

  // Appearance and mode.
  ShelfTheme theme() const { return theme_; }
  void setTheme(ShelfTheme theme);
  TransferOperation operation() const { return operation_; }
  void setOperation(TransferOperation operation);
  ShelfThemePalette palette() const;
  void updateAppearance();

  // Entries.
  int store(const PasteboardSnapshot& snapshot, int accumulatedCapacityOmissions);
  // A drop's content: split and its files read off the GUI thread, the rows land a moment later,
  // each drop after the ones before it, under the shelf's rules as they hold then.
  void storeDropped(const PasteboardSnapshot& snapshot);
  void storeDropped(ShelfDropData data);
  // What the one who handed over a drop does when its rows land, on the GUI thread: before they are
  // stored (given the capture, whose counts cost nothing) and after (told whether the shelf kept
  // any of them: a full shelf, or files already there or missing, may keep none). Not called
  // when reading failed.
  struct DropLanding {
    std::function<void(const ShelfStoreCapture& capture)> beforeStore;
    std::function<void(bool keptAny)> afterStore;
    // Asked when its rows are ready: a drop refused meanwhile (the program is quitting) is not
    // stored. None: always stored.
    std::function<bool()> stillWanted;
    // Nothing of the drop lands: `read` threw (ShelfDropData::NothingToLand says why) or no thread
    // could read it. `givenUp` when the source went silent or no thread could be started.
    std::function<void(bool givenUp)> failed;
    // The running count of the drop's rows a full shelf refused, carried on by this store (a
    // drop whose promised files and ordinary items land apart). None: counted from zero.
    std::shared_ptr<int> capacityOmissions;
  };
  // `read` gives the drop's snapshot; it is called off the GUI thread. With `failed` set, a drop
  // that no thread can read is given up; without, it is read here.
  void storeDropped(std::function<PasteboardSnapshot()> read, DropLanding landing);
  // Another program's drop, taken from the toolkit (XdndDropLayer): taken when the shelf took the
  // drag as it moved, read and probed off the GUI thread, and answered "taken" once rows of it are
  // on the shelf; refused when none is kept, and with a line for the user when its source went
  // silent.
  void takeForeignDrop(const std::shared_ptr<PendingDrop>& drop);
  // Drops whose files are still being read.
  bool hasPendingDrops() const { return !pendingDrops_.empty(); }
  int store(std::vector<ShelfEntry> entries, const std::string& displayTitle, int accumulatedCapacityOmissions);
  void restoreEntries(const std::vector<ShelfEntry>& entries);
  Items items() const;
  std::vector<ShelfEntry> entries() const { return contents_.queue().entries(); }
  int clearableItemCount() const { return contents_.clearableItemCount(); }
  bool canUndoLastCancellation() const { return contents_.canUndoLastCancellation(); }
  bool isExpanded() const { return contents_.isExpanded(); }
  // Not while a drop's rows are still being read: they are about to land on it.
  bool canAutoHide() const {
    return contents_.canAutoHide(dropCoordinator_.isDragOverShelf()) && pendingDrops_.empty();
  }
  void confirmClearItems();
  void clearFilesKeepingShelf();
  void undoLastCancellation();
  void cancelItem(const Uuid& id);
  void removeBundleItems(const Items& carried);
  void hideShelf();
  void toggleExpanded();
  void cancelAllItems();
  void togglePin(const Uuid& id);
  Items itemsToDrag(const Uuid& pressedID);
  std::optional<ShelfItem> resolveItemForFileAction(const Uuid& id, FileActionIdentityRequirement requirement);
  // Drops onto the shelf and drags out of it that nothing took.
  ShelfDropCoordinator& dropCoordinator() { return dropCoordinator_; }
  // While an acceptable drag hovers over the shelf (the drop glow shows).
  bool isDragOverShelf() const { return dropCoordinator_.isDragOverShelf(); }
  void updateDropGlow();
  // The shelf takes no drops at all (the guide's picture of the shelf).
  void refuseDrops();

  // Rows, chips and the status line.
  void reloadItems();
  void setClipboardItems(const std::vector<ClipboardHistory::Item>& items);
  const std::vector<ClipboardHistory::Item>& clipboardItems() const { return clipboardItems_; }
  void showInlineStatus(const std::string& text);
  std::optional<std::string> displayedStatus() const { return contents_.statusLine().displayedStatus(); }
  void beginArrivals();
  void updateHeaderAndControls();

  // Selection.
  const ShelfSelection& selection() const { return contents_.selection(); }
  const std::optional<Uuid>& selectionAnchorID() const { return contents_.selectionAnchorID(); }
  void applySelection(const ShelfSelection& selection);
  void selectSingle(const Uuid& id);
  void toggleSelect(const Uuid& id);
  void extendSelection(const Uuid& id);
  void quickSelectFiles();

  // Layout and pointer.
  // Runs a pending layout pass now.
  void layoutIfNeeded();
  const ShelfViewLayout& currentLayout() const { return layout_; }
  ShelfFileArrangement fileArrangement() const { return layout_.fileArrangement; }
  // The view described for the hit test, in its bottom-left coordinates.
  ShelfHitTest::Scene hitScene() const;
  ShelfHitTest::Answer hitTarget(ShelfPoint point) const { return ShelfHitTest::answer(hitScene(), point); }
  const ShelfMarqueeController& marquee() const { return marquee_; }
  // True while a drag-out from one of the rows runs.
  bool isDragOutRunning() const;
  // Rebuilds and deletions still waiting for a nested loop to return.
  bool hasDeferredWork() const { return pendingReload_ || !retired_.empty(); }

  // Parts, for the controller, the onboarding picture and tests.
  const std::vector<QPointer<ShelfFileRowView>>& rows() const { return rows_; }
  const std::vector<QPointer<ShelfClipboardChipView>>& chips() const { return chips_; }
  ShelfFileRowView* row(const Uuid& id) const;
  ShelfTrafficLightGroup& trafficLightGroup() const { return *trafficLightGroup_; }
  ShelfOperationPopUpButton& operationControl() const { return *operationControl_; }
  ShelfIconButton& clearFilesButton() const { return *clearFilesButton_; }
  ShelfIconButton& undoClearButton() const { return *undoClearButton_; }
  ShelfIconButton& selectFilesButton() const { return *selectFilesButton_; }
  QScrollArea& fileScrollView() const { return *scrollView_; }
  QScrollArea& clipboardScrollView() const { return *clipboardScrollView_; }
  ShelfEmptyIllustrationView& emptyHintView() const { return *emptyHintView_; }
  ShelfGlassBackgroundView& backgroundView() const { return *backgroundEffectView_; }
  const ShelfOverlayView& overlay() const { return *overlay_; }
  const ShelfContents& contents() const { return contents_; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct ResizeDragStart {
    ShelfResizeCorner corner;
    ShelfPoint mouseLocation;
    ShelfRect windowFrame;
  };

  void configureSubviews();
  void configureCollaborators();
  bool ingestPromises(const PromiseDropSession& session, const PasteboardSnapshot& ordinary);
  void scheduleLayout();
  void layoutPass();
  void layoutFileArea();
  void layoutClipboardStrip();
  // A chip for a clipboard item, wired to this view's callbacks.
  ShelfClipboardChipView* makeChip(const ClipboardHistory::Item& item, std::optional<int> rank);
  void apply(const ShelfContentsChange& change);
  // Stores the drops whose capture is done, oldest first, up to the first still running.
  void landCapturedDrops();
  void returnFreedMemorySoon();
  void reportEntries();
  void deliverStatus(const std::string& text);
  void applyQuickSelectPresentation();
  void applySelectionToRows();
  void selectOperation(TransferOperation operation);
  void changeOperation(TransferOperation operation);
  void wireDragOutCallbacks(ShelfFileRowView& row);
  void retire(QWidget* widget);
  void settle();
  ShelfPoint toShelf(const QPointF& position) const;
  ShelfPoint screenPointer(const QMouseEvent& event) const;
  ShelfRect windowFrame() const;
  ShelfRect windowFrame(const QMouseEvent& event) const;
  void completeManualFrameChange();
  static double oldScrollOrigin(const QScrollArea& area);
  static void scrollTo(QScrollArea& area, double documentHeight, double clipHeight, double originY);

  ShelfViewServices services_;
  ShelfContents contents_;
  TransferOperation operation_ = TransferOperation::auto_;
  ShelfTheme theme_ = ShelfTheme::nativeTeal;
  std::vector<ClipboardHistory::Item> clipboardItems_;
  bool pendingClipboardScrollToNewest_ = true;
  bool layoutPending_ = false;
  bool pendingReload_ = false;
  ShelfViewLayout layout_;
  std::string quickSelectDescription_;

  std::optional<ShelfPoint> backgroundDragStartMouseLocation_;
  std::optional<ShelfPoint> backgroundDragStartWindowOrigin_;
  // Where the running move by the background last put the panel.
  std::optional<ShelfRect> backgroundDragFrame_;
  std::optional<ResizeDragStart> resizeDragStart_;
  ShelfMarqueeController marquee_;
  ShelfDropCoordinator dropCoordinator_;
  std::unique_ptr<PromisedFileIngestor> promisedFileIngestor_;
  // The two callbacks of one drop's promised files, sharing `state`.
  PromisedFileIngestor::Delivery promiseDelivery(const std::shared_ptr<PromiseDropDeliveryState>& state);
  // The promised files of the drop being handled failed at once and nothing else was taken.
  bool promiseDropFailedAtOnce_ = false;
  // Drops in the order they came, each with its capture once the files are read.
  struct LandingDrop;
  std::deque<std::shared_ptr<LandingDrop>> pendingDrops_;

  ShelfGlassBackgroundView* backgroundEffectView_;
  QFrame* sectionDivider_;
  QFrame* headerDivider_;
  ShelfIconButton* clearFilesButton_;
  ShelfIconButton* undoClearButton_;
  ShelfIconButton* selectFilesButton_;
  ShelfTrafficLightGroup* trafficLightGroup_;
  QLabel* zoneTitleLabel_;
  ShelfOperationPopUpButton* operationControl_;
  QScrollArea* scrollView_;
  QWidget* itemContainerView_;
  std::array<ShelfResizeGrip*, 4> resizeGrips_{};
  QScrollArea* clipboardScrollView_;
  QWidget* clipboardContainerView_;
  ShelfEmptyIllustrationView* emptyHintView_;
  ShelfArtworkLabel* clipboardHeaderLabel_;
  ShelfArtworkLabel* filesHeaderLabel_;
  ShelfOverlayView* overlay_;

  std::vector<QPointer<ShelfFileRowView>> rows_;
  std::vector<QPointer<ShelfClipboardChipView>> chips_;
  // Replaced rows and chips, hidden, waiting to be deleted.
  std::vector<QPointer<QWidget>> retired_;
  QTimer settleTimer_;
};

}  // namespace trovane
