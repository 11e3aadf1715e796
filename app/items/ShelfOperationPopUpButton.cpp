/*
 * Builds three segments, places them by width and passes their clicks out through onSelect. A
 * click changes no state here; the highlight moves only when the owner calls update, which stores
 * the selection and pushes it with the colours into each segment. Because pulse compares its list
 * with that stored selection, its result depends on whether it runs before or after update.
 */
#include "app/items/ShelfOperationPopUpButton.h"

#include "platform/qt/ChildFrame.h"
#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfModeButton.h"
#include "core/model/LocalizedText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace trovane {

ShelfOperationPopUpButton::ShelfOperationPopUpButton(QWidget* parent) : QWidget(parent) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    auto* segment = new ShelfModeButton(order[i], this);
    // The captured pointers stay valid for the segment's lifetime, because the segment is a child
    // that this widget deletes.
    segment->action = [this, segment] { selectedMode(*segment); };
    controls_[i] = segment;
  }
  // The segments are the accessible elements, not the control around them.
  ShelfAccessibility::setRole(*this, QAccessible::Grouping);
}

ShelfModeButton& ShelfOperationPopUpButton::control(TransferOperation operation) const {
  // A position in `order` is also the position in `controls_`, since the constructor fills the
  // array in step with it.
  const auto index = std::find(order.begin(), order.end(), operation) - order.begin();
  return *controls_[static_cast<std::size_t>(index)];
}

void ShelfOperationPopUpButton::update(TransferOperation selected, const ShelfColor& accentColor,
                                       const ShelfColor& ink, const ShelfColor& onAccent) {
  selected_ = selected;
  const QString selectedValue = QString::fromStdString(L("선택됨"));
  for (auto* segment : controls_) {
    segment->selected = segment->operation() == selected;
    segment->accent = accentColor;
    segment->ink = ink;
    segment->onAccent = onAccent;
    ShelfAccessibility::setValue(*segment, segment->selected ? selectedValue : QString());
    ShelfAccessibility::setChecked(*segment, segment->selected);
    segment->appearanceStateDidChange();
  }
  // The shadow is painted by this widget, not by the segments, so their own repaints would leave
  // it under the old selection.
  QWidget::update();
}

void ShelfOperationPopUpButton::pulse(const std::vector<TransferOperation>& operations) {
  // An empty list, or one naming only the selected operation, pulses nothing. With auto_ selected,
  // a list of auto_ and copy pulses both.
  const bool anyOther = std::any_of(operations.begin(), operations.end(),
                                    [this](TransferOperation operation) { return operation != selected_; });
  if (!anyOther) return;
  for (auto* segment : controls_) {
    if (std::find(operations.begin(), operations.end(), segment->operation()) != operations.end()) segment->pulse();
  }
}

void ShelfOperationPopUpButton::selectedMode(const ShelfModeButton& sender) {
  if (onSelect) onSelect(sender.operation());
}

QRectF ShelfOperationPopUpButton::segmentFrame(int index, double width) {
  // The two gaps of 6 come off before dividing: at width 312 each segment is 100 wide, at x 0, 106
  // and 212, and the last ends exactly at 312.
  const double segmentWidth = (width - 12) / 3;
  return QRectF(index * (segmentWidth + 6), 3, segmentWidth, 30);
}

void ShelfOperationPopUpButton::layoutSegments() {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const QRectF frame = segmentFrame(static_cast<int>(i), width());
    ChildFrame::place(*controls_[i], ShelfRect{frame.x(), frame.y(), frame.width(), frame.height()});
  }
}

void ShelfOperationPopUpButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutSegments();
}

void ShelfOperationPopUpButton::paintEvent(QPaintEvent*) {
  // The selected segment's shadow falls outside the segment, so the control draws it beneath.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (auto* segment : controls_) {
    if (segment->shadowOpacity() <= 0 || segment->isHidden()) continue;
    QRectF frame = QRectF(segment->geometry()).translated(0, shadowOffset);
    const double scale = segment->pulseScale();
    if (scale != 1.0) {
      const QPointF centre = frame.center();
      // Scales about the centre so the shadow keeps pace with a pulsing segment: at 1.1 a 100 by
      // 30 frame becomes 110 by 33.
      frame = QRectF(centre.x() - frame.width() * scale / 2, centre.y() - frame.height() * scale / 2,
                     frame.width() * scale, frame.height() * scale);
    }
    // A soft edge of `shadowRadius` points, built from a few widening layers.
    constexpr int layers = 4;
    // The spreads run 2, 1.5, 1 and 0.5, so each side grows by half of that. Each layer has alpha
    // 0.24 / 4 = 0.06, and where all four overlap they build up to about 0.22, fading outwards.
    for (int layer = layers; layer >= 1; --layer) {
      const double spread = shadowRadius * layer / layers;
      QPainterPath shape;
      const QRectF grown = frame.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2);
      shape.addRoundedRect(grown, ShelfModeButton::cornerRadius + spread / 2, ShelfModeButton::cornerRadius + spread / 2);
      painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, static_cast<float>(segment->shadowOpacity() / layers)));
    }
  }
}

}  // namespace trovane
