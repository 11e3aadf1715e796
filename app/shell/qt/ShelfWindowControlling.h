#pragma once

#include "core/foundation/ShelfRect.h"
#include "core/model/ClipboardHistory.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfEntry.h"
#include "core/model/TransferOperation.h"
#include "core/policy/layout/ShelfWindowPlacement.h"
#include "core/policy/preferences/PreferenceValues.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace trovane {

// What the application delegate and the status item do with the shelf window: summon, store
// into, clear and hide it, and the few questions the status menu asks of its view. Points and
// frames are in the shelf's bottom-left screen coordinates. GUI thread only.
class ShelfWindowControlling {
 public:
  virtual ~ShelfWindowControlling() = default;

  // The panel, for the QA snapshots; may be null.
  virtual QWidget* panel() const = 0;
  virtual bool isVisible() const = 0;
  virtual ShelfRect frame() const = 0;
  // Orders the panel out (no animation, nothing saved).
  virtual void orderOut() = 0;
  virtual void show(ShelfSummonSource source, ShelfPoint near, TransferOperation operation) = 0;
  virtual void showStatus(ShelfPoint at, const std::string& message) = 0;
  // Both answer the running count of items refused because the shelf is full.
  virtual int storeSnapshot(const PasteboardSnapshot& snapshot, ShelfPoint at, TransferOperation operation,
                            int accumulatedCapacityOmissions) = 0;
  virtual int storeEntry(const ShelfEntry& entry, ShelfPoint at, TransferOperation operation,
                         int accumulatedCapacityOmissions) = 0;
  virtual void clearItems() = 0;

  // The shelf view.
  virtual int itemCount() const = 0;
  virtual int clearableItemCount() const = 0;
  virtual bool canUndoLastCancellation() const = 0;
  virtual void undoLastCancellation() = 0;
  virtual bool canAutoHide() const = 0;
  virtual void setOperation(TransferOperation operation) = 0;
  virtual void setTheme(ShelfTheme theme) = 0;
  virtual void restoreEntries(const std::vector<ShelfEntry>& entries) = 0;
  virtual void setClipboardItems(const std::vector<ClipboardHistory::Item>& items) = 0;

  // What the shelf reports back; the delegate installs them once at launch.
  std::function<void(const std::vector<ShelfEntry>& entries)> onEntriesChanged;
  std::function<void(const std::string& text)> onStatusMessage;
};

}  // namespace trovane
