#pragma once

#include "core/foundation/ShelfRect.h"
#include "core/model/ClipboardHistory.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfEntry.h"
#include "core/model/TransferOperation.h"
#include "core/policy/layout/ShelfResizeCorner.h"
#include "platform/ScreenSpace.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trovane {

// What the shelf window hosts until the full shelf view takes its place: the same operations and
// callbacks the window controller uses, over a plain list of entries whose titles it draws. The
// panel is moved by dragging its background and resized by its corners; it takes no drops and
// starts no drags.
class ShelfViewStandIn final : public QWidget {
 public:
  using Items = std::vector<ShelfEntry>;

  explicit ShelfViewStandIn(QWidget* parent = nullptr);

  std::function<void()> onRequestClose;
  std::function<void()> onRequestClearAndClose;
  std::function<void()> onPreferredSizeChanged;
  std::function<void()> onLayoutResetRequested;
  std::function<void(ShelfResizeCorner, ShelfRect, ShelfPoint, ShelfPoint)> onManualResize;
  std::function<void(ShelfRect)> onManualFrameChangeEnded;
  std::function<void()> onRequestShake;
  std::function<void(const ShelfEntry&, std::uint32_t operation, ShelfPoint screenPoint)> onItemDragCompleted;
  std::function<void(const std::vector<ShelfEntry>&)> onEntriesChanged;
  std::function<void(const Items&, const std::string&)> onTransferRejected;
  std::function<void(const std::string&)> onStatusMessage;
  std::function<void(const Items&, const std::string&)> onTransferUnverified;
  std::function<bool(const ClipboardHistory::Item&)> onClipboardChipClicked;
  std::function<void(const ClipboardHistory::Item&)> onClipboardChipDeleted;

  void setOperation(TransferOperation operation) { operation_ = operation; }
  TransferOperation operation() const { return operation_; }
  void beginArrivals() {}
  int store(const PasteboardSnapshot& snapshot, int accumulatedCapacityOmissions);
  int store(std::vector<ShelfEntry> entries, const std::string& displayTitle, int accumulatedCapacityOmissions);
  void restoreEntries(const std::vector<ShelfEntry>& entries);
  void confirmClearItems();
  void showInlineStatus(const std::string& text);
  const Items& items() const { return entries_; }
  bool isExpanded() const { return false; }
  // Where the pointer and the panel are in screen points; none: no manual move or resize.
  void setScreenSpace(const ScreenSpace* screens) { screens_ = screens; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void changed();

  Items entries_;
  TransferOperation operation_ = TransferOperation::auto_;
  std::string status_;
  const ScreenSpace* screens_ = nullptr;
  struct FrameDrag {
    std::optional<ShelfResizeCorner> corner;  // none: a move by the background
    ShelfRect startFrame;
    ShelfPoint startPointer;
  };
  std::optional<FrameDrag> frameDrag_;
  ShelfRect windowFrame() const;
  ShelfPoint pointer(const QMouseEvent& event) const;
};

}  // namespace trovane
