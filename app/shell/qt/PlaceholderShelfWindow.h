#pragma once

#include "app/shell/qt/PlaceholderShelfPanel.h"
#include "app/shell/qt/ShelfWindowControlling.h"

#include <memory>

namespace trovane {

// The shelf window the delegate holds while the real one is not part of the program: the
// placeholder panel listing the titles of what was put on it, shown near where it was asked
// for. It keeps no entries and reports no changes, so nothing is saved.
class PlaceholderShelfWindow final : public ShelfWindowControlling {
 public:
  static constexpr int capacity = 20;

  explicit PlaceholderShelfWindow(QStringList fixtureNames);

  QWidget* panel() const override { return panel_.get(); }
  bool isVisible() const override;
  ShelfRect frame() const override;
  void orderOut() override;
  void show(ShelfSummonSource source, ShelfPoint near, TransferOperation operation) override;
  void showStatus(ShelfPoint at, const std::string& message) override;
  int storeSnapshot(const PasteboardSnapshot& snapshot, ShelfPoint at, TransferOperation operation,
                    int accumulatedCapacityOmissions) override;
  int storeEntry(const ShelfEntry& entry, ShelfPoint at, TransferOperation operation,
                 int accumulatedCapacityOmissions) override;
  void clearItems() override;
  int itemCount() const override { return int(panel_->itemNames().size()); }
  int clearableItemCount() const override { return itemCount(); }
  bool canUndoLastCancellation() const override { return false; }
  void undoLastCancellation() override {}
  bool canAutoHide() const override { return itemCount() == 0; }
  void setOperation(TransferOperation) override {}
  void setTheme(ShelfTheme) override {}
  void restoreEntries(const std::vector<ShelfEntry>& entries) override;
  void setClipboardItems(const std::vector<ClipboardHistory::Item>&) override {}

 private:
  int add(const std::vector<std::string>& titles, int accumulatedCapacityOmissions);
  void presentNear(ShelfPoint point);

  std::unique_ptr<PlaceholderShelfPanel> panel_;
};

}  // namespace trovane
