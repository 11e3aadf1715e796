#pragma once

#include "app/shelf/ShelfPanel.h"
#include "app/shelf/ShelfViewServices.h"
#include "app/shelf/ShelfView.h"
#include "app/shelf/ShelfWindowFrameRules.h"
#include "app/shelf/ShelfWindowLayoutStore.h"
#include "core/model/TransferOperation.h"
#include "core/policy/layout/ShelfSummonMotion.h"
#include "core/policy/layout/ShelfWindowPlacement.h"
#include "platform/ScreenSpace.h"

#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractAnimation;
class QMessageBox;

namespace trovane {

// The view the shelf panel holds.
using ShelfContentView = ShelfView;

// Owns the shelf panel and its shelf view for the life of the process: summons the panel near a
// point with the summon motion, places it for a status text or a stored item, fits it to the size
// the shelf wants, follows the user's manual moves and resizes and remembers that frame, shakes it
// when a drag-out was refused, asks before clearing the shelf and writes its picture for QA
// snapshots. The panel is never closed: hiding it orders it out. GUI thread only.
class ShelfWindowController {
 public:
  // What the controller reads of its surroundings at each use; the defaults read the screens and
  // the desktop's Reduce Motion setting.
  struct Environment {
    std::function<std::vector<ShelfRect>()> visibleFrames;
    std::function<ShelfSummonMotion(bool isAlreadyVisible)> summonMotion;
    std::function<bool()> animatesContentResize;
    // The desktop's Reduce Motion setting (a shake plays only without it).
    std::function<bool()> reduceMotion;
    // Runs the clear confirmation, already placed; true when the user confirmed.
    std::function<bool(QMessageBox& alert)> runClearConfirmation;
  };
  static Environment defaultEnvironment(const ScreenSpace& screens);

  // `screens` and `services` must outlive the controller. The remembered frame is loaded from the
  // store now; `services` reach the shelf view.
  ShelfWindowController(ShelfWindowLayoutStore layoutStore, const ScreenSpace& screens, const ShelfViewServices& services);
  ShelfWindowController(ShelfWindowLayoutStore layoutStore, const ScreenSpace& screens, const ShelfViewServices& services,
                        Environment environment);
  ~ShelfWindowController();
  ShelfWindowController(const ShelfWindowController&) = delete;
  ShelfWindowController& operator=(const ShelfWindowController&) = delete;

  // Summons the panel near the point: a hidden panel takes the operation and begins a new
  // arrival session; a menu or hot-key summon reuses the remembered frame while it lies on a
  // screen.
  void show(ShelfSummonSource source, ShelfPoint point, TransferOperation operation);
  // Summons the panel as from the menu, at its size, but beside the guide (its whole frame, and
  // the part that holds only its picture) on the guide's screen. Answers where the guide is to go
  // and which of the two the caller keeps above the other.
  ShelfWindowFrameRules::BesideGuide showBesideGuide(const ShelfRect& guide, const ShelfRect& picture,
                                                     TransferOperation operation);
  // Readies the hidden panel and its views so that the first summon is as quick as a later one.
  void prepareForFirstSummon();
  // Shows the panel near the point with a status text on the shelf.
  void showStatus(ShelfPoint point, const std::string& message);
  // Puts content (or one ready-made entry) on the shelf and shows the panel near the point;
  // answers the running count of items refused because the shelf is full.
  int storeSnapshot(const PasteboardSnapshot& snapshot, ShelfPoint point, TransferOperation operation,
                    int accumulatedCapacityOmissions);
  int storeEntry(const ShelfEntry& entry, ShelfPoint point, TransferOperation operation, int accumulatedCapacityOmissions);
  // The same for a drop's content, read by `read` and captured off the GUI thread: its rows land a
  // moment later, after the drops before it, and the panel shows near the point then. `landing`
  // is told the number of dropped rows first.
  // `outcome` adds its own hooks (ShelfView::DropLanding) to the placing of the rows.
  void storeDropped(std::function<PasteboardSnapshot()> read, ShelfPoint point, TransferOperation operation,
                    std::function<void(std::size_t rows)> landing, ShelfView::DropLanding outcome = {});
  // The menu's clear command: an empty shelf just hides; otherwise the user is asked first.
  void clearItems();
  // Writes "shelf.png" of the visible panel into the folder; silent on any failure.
  void writeSnapshot(const std::filesystem::path& folder);

  ShelfPanel* window() const { return panel_.get(); }
  ShelfContentView* shelfView() const { return shelfView_; }
  bool isVisible() const { return panel_->isVisible(); }
  // The panel's frame in screen points (bottom-left origin).
  ShelfRect frame() const;

  const std::optional<ShelfRect>& rememberedFrame() const { return rememberedFrame_; }
  const std::optional<ShelfSize>& manualSizeOverride() const { return manualSizeOverride_; }
  ShelfSize effectiveShelfSize() const;
  ShelfSize effectiveShelfSize(const std::optional<ShelfRect>& visibleFrame) const;

  // Forwarding properties: each assignment also installs the callback on the shelf view.
  using ItemDragCompleted = decltype(ShelfContentView::onItemDragCompleted);
  using EntriesChanged = decltype(ShelfContentView::onEntriesChanged);
  using TransferRejected = decltype(ShelfContentView::onTransferRejected);
  using StatusMessage = decltype(ShelfContentView::onStatusMessage);
  using TransferUnverified = decltype(ShelfContentView::onTransferUnverified);
  using ClipboardChipClicked = decltype(ShelfContentView::onClipboardChipClicked);
  using ClipboardChipDeleted = decltype(ShelfContentView::onClipboardChipDeleted);
  void setOnItemDragCompleted(ItemDragCompleted callback);
  void setOnEntriesChanged(EntriesChanged callback);
  void setOnTransferRejected(TransferRejected callback);
  void setOnStatusMessage(StatusMessage callback);
  void setOnTransferUnverified(TransferUnverified callback);
  void setOnClipboardChipClicked(ClipboardChipClicked callback);
  void setOnClipboardChipDeleted(ClipboardChipDeleted callback);

  // Timing of the panel's motion.
  static constexpr int wantedSizeResizeMilliseconds = 300;
  static constexpr int shakeMilliseconds = 400;
  static constexpr double shakeAmplitudeFraction = 0.05;

 private:
  void installViewCallbacks();
  // A summon's start: a hidden panel takes the operation and begins a new arrival session.
  ShelfSummonMotion beginSummon(TransferOperation operation);
  // Places the panel at `frame` (its size becomes the manual size override) and shows it there
  // with the summon's motion.
  void summonTo(const ShelfRect& frame, const ShelfSummonMotion& motion);
  void placeNear(ShelfPoint point);
  void playSummon(const ShelfSummonMotion& motion);
  void resizeWindowToPreferredSize();
  void manualResize(ShelfResizeCorner corner, const ShelfRect& startFrame, ShelfPoint startPointer,
                    ShelfPoint currentPointer);
  void manualFrameChangeEnded(const ShelfRect& finalFrame);
  void layoutResetRequested();
  void shake();
  void requestClearAndClose();
  void positionAlertNearPointer(QMessageBox& alert);
  void clearCustomFrameAnimations();
  void setFrame(const ShelfRect& frame);
  void animate(QAbstractAnimation* animation);
  // The visible frame of the panel's screen, else of the main screen.
  std::optional<ShelfRect> panelVisibleFrame() const;

  ShelfWindowLayoutStore layoutStore_;
  const ScreenSpace* screens_;
  Environment environment_;
  std::optional<ShelfRect> rememberedFrame_;
  std::optional<ShelfSize> manualSizeOverride_;
  std::unique_ptr<ShelfPanel> panel_;
  ShelfContentView* shelfView_ = nullptr;
  // The one motion of the panel's frame that runs (a summon, a resize or a shake).
  enum class FrameMotion { summon, resize, shake };
  QPointer<QAbstractAnimation> frameAnimation_;
  FrameMotion frameMotion_ = FrameMotion::summon;
  // The frame the last summon placed; its rise ends there.
  std::optional<ShelfRect> summonTarget_;
  // The frame the running corner resize last asked for.
  std::optional<ShelfRect> manualFrame_;
};

}  // namespace trovane
