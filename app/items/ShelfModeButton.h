#pragma once

#include "app/items/PressableControl.h"
#include "app/items/ShelfColor.h"
#include "app/items/ShelfImage.h"
#include "core/model/TransferOperation.h"

#include <optional>

namespace trovane {

// One segment of the transfer-operation control: the word artwork of its operation on the
// accent colour when selected.
class ShelfModeButton : public PressableControl {
  Q_OBJECT

 public:
  explicit ShelfModeButton(TransferOperation operation, QWidget* parent = nullptr);

  TransferOperation operation() const { return operation_; }
  bool selected = false;
  ShelfColor accent = SystemColor::controlAccent();
  ShelfColor ink = SystemColor::label();
  ShelfColor onAccent = SystemColor::white();

  // The look that follows from `selected` and the colours (pressing and enabling change nothing).
  ShelfColor background() const { return selected ? accent : SystemColor::clear(); }
  double shadowOpacity() const { return selected ? 0.24 : 0.0; }
  ShelfColor imageTint() const { return selected ? onAccent : ink; }
  // The word's place: the bounds inset by 7 horizontally and 5 vertically.
  QRectF imageRect() const { return QRectF(rect()).adjusted(7, 5, -7, -5); }
  const std::optional<ShelfImage>& image() const { return image_; }

  static constexpr double cornerRadius = 7;

  void appearanceStateDidChange() override { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TransferOperation operation_;
  std::optional<ShelfImage> image_;
};

}  // namespace trovane
