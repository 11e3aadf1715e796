#pragma once

#include "core/model/TransferOperation.h"

namespace trovane {

// A confirmed sideways shake of the pointer. Every detection carries `move`.
struct ShakeDetection {
  TransferOperation operation = TransferOperation::move;

  bool operator==(const ShakeDetection&) const = default;
};

}  // namespace trovane
