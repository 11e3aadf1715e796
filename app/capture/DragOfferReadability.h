#pragma once

#include "core/policy/drag/DragActivationGate.h"
#include "platform/DragSelection.h"

namespace trovane {

// Whether a drag's offer holds an item the shelf can read, answered from the offered types alone.
struct DragOfferReadability {
  // A known type list is readable when it offers a type a pasteboard snapshot reads (a URI list,
  // any plain-text target, HTML, RTF, PNG, TIFF, PDF, colour). An owner that refuses to tell its
  // types still counts as readable: the drag is real, and the drop onto the shelf does the real
  // check. No owner is not readable.
  static bool isReadable(const DragOffer& offer);
  // The activation gate over the desktop's drag data: its take-over count and the readability of
  // its current offer. The selection must outlive the gate.
  static DragActivationGate gate(DragSelection& selection);
};

}  // namespace trovane
