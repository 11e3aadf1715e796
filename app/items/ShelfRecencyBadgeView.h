#pragma once

#include "app/items/ShelfColor.h"

#include <QWidget>

class QLabel;

namespace trovane {

// The small "newest" marker of an item. The shelf keeps it hidden: the rank reaches the user
// through the item's accessibility label only.
class ShelfRecencyBadgeView : public QWidget {
  Q_OBJECT

 public:
  explicit ShelfRecencyBadgeView(QWidget* parent = nullptr);

  int rank() const { return rank_; }
  // 1 for the entry added last, 2 for the one before it.
  void setRank(int rank);
  void applyColors();
  const ShelfColor& backgroundColor() const { return background_; }
  const QLabel& label() const { return *label_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* label_;
  int rank_ = 1;
  ShelfColor background_;
};

}  // namespace trovane
