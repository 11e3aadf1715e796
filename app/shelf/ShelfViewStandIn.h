#pragma once

#include "core/foundation/ShelfRect.h"
#include "core/model/ClipboardHistory.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfEntry.h"
#include "core/model/TransferOperation.h"
#include "core/policy/layout/ShelfResizeCorner.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trovane {

// What the shelf window hosts until the full shelf view takes its place: the same operations and
// callbacks the window controller uses, over a plain list of entries whose titles it draws. It
// does not take drops or drags.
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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void changed();

  Items entries_;
  TransferOperation operation_ = TransferOperation::auto_;
  std::string status_;
};

}  // namespace trovane
