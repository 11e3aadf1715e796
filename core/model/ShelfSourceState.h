#pragma once

#include "core/model/FileProbeResult.h"

namespace trovane {

// What the last check of a shelf entry's file found. Never stored: every launch probes afresh.
enum class ShelfSourceState {
  // The file is at its last known place and is the same file (or the same file rewritten in
  // place), or the entry carries no file.
  verified,
  // Nothing is at the last known place.
  missing,
  // A different file stands at the last known place.
  replaced,
  // The place cannot be examined, or a file is there but there is no captured identity to
  // compare it with.
  unverifiable,
};

// The state a fresh probe calls for; `hasCapturedBaseline` tells whether the entry's reference
// holds a captured identity.
ShelfSourceState shelfSourceState(const FileProbeResult& probeResult, bool hasCapturedBaseline);

}  // namespace trovane
