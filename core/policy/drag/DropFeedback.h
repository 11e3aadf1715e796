#pragma once

#include "core/model/TransferOperation.h"
#include "core/policy/drag/DropDestination.h"

#include <optional>
#include <string>
#include <vector>

namespace trovane {

// The shelf's answer to a drag-out that nothing accepted.
struct DropFeedback {
  std::optional<std::string> message;  // rendered text; absent says nothing
  bool shouldShake = false;
  std::vector<TransferOperation> sparkleModes;  // operation segments to pulse, in order

  static const DropFeedback silent;

  bool operator==(const DropFeedback&) const = default;
};

inline const DropFeedback DropFeedback::silent{};

struct DropFeedbackResolver {
  // Nothing for no destination; a shake and a message otherwise, and for a move refused by an
  // application the two other operations to try.
  static DropFeedback feedback(TransferOperation mode, const DropDestination& destination);
};

}  // namespace trovane
