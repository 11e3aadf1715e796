#pragma once

#include "core/model/TransferOperation.h"

#include <variant>

namespace trovane {

namespace dragMonitorPointerDecision {

// The detector found a shake; the activation gate must still confirm it.
struct ActivationCandidate {
  TransferOperation operation;
  bool operator==(const ActivationCandidate&) const = default;
};

// The press already summoned the shelf and the pointer moved.
struct ShelfDragChanged {
  TransferOperation operation;
  bool operator==(const ShelfDragChanged&) const = default;
};

// Nothing to report for this sample.
struct None {
  bool operator==(const None&) const = default;
};

}  // namespace dragMonitorPointerDecision

// What one dragged sample means for the press.
struct DragMonitorPointerDecision
    : std::variant<dragMonitorPointerDecision::ActivationCandidate, dragMonitorPointerDecision::ShelfDragChanged,
                   dragMonitorPointerDecision::None> {
  using ActivationCandidate = dragMonitorPointerDecision::ActivationCandidate;
  using ShelfDragChanged = dragMonitorPointerDecision::ShelfDragChanged;
  using None = dragMonitorPointerDecision::None;
  using variant::variant;

  static DragMonitorPointerDecision activationCandidate(TransferOperation operation) {
    return ActivationCandidate{operation};
  }
  static DragMonitorPointerDecision shelfDragChanged(TransferOperation operation) { return ShelfDragChanged{operation}; }
  static DragMonitorPointerDecision none() { return None{}; }

  bool operator==(const DragMonitorPointerDecision&) const = default;
};

}  // namespace trovane
