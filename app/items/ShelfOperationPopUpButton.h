#pragma once

#include "app/items/ShelfColor.h"
#include "core/model/TransferOperation.h"

#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

namespace trovane {

class ShelfModeButton;

// The transfer-operation control: three segments, auto, move and copy, left to right. A click
// on a segment asks the owner through `onSelect`; the owner answers with `update`.
class ShelfOperationPopUpButton : public QWidget {
  Q_OBJECT

 public:
  explicit ShelfOperationPopUpButton(QWidget* parent = nullptr);

  std::function<void(TransferOperation)> onSelect;

  using QWidget::update;  // repaint, beside the restyle below

  // Marks the segment of `selected` and gives every segment the three colours.
  void update(TransferOperation selected, const ShelfColor& accentColor, const ShelfColor& ink,
              const ShelfColor& onAccent);
  // Pulses every listed segment once, when some listed operation is not the selected one.
  void pulse(const std::vector<TransferOperation>& operations);

  TransferOperation selected() const { return selected_; }
  const std::array<ShelfModeButton*, 3>& controls() const { return controls_; }
  ShelfModeButton& control(TransferOperation operation) const;
  // Segment i's frame with a bottom-left origin: w = (width - 12) / 3, x = i (w + 6), y 3,
  // height 30.
  static QRectF segmentFrame(int index, double width);

  // Shadow of a selected segment: black, 2 points below, blur radius 2.
  static constexpr double shadowOffset = 2;
  static constexpr double shadowRadius = 2;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void layoutSegments();
  void selectedMode(const ShelfModeButton& sender);

  static constexpr std::array<TransferOperation, 3> order{TransferOperation::auto_, TransferOperation::move,
                                                          TransferOperation::copy};
  std::array<ShelfModeButton*, 3> controls_{};
  TransferOperation selected_ = TransferOperation::auto_;
};

}  // namespace trovane
