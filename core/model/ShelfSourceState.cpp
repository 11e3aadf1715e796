/*
 * Maps the outcome of one file probe to the state of a shelf entry, keeping nothing between calls.
 */
#include "core/model/ShelfSourceState.h"

#include "core/model/FileIdentityReplacementClassifier.h"

namespace trovane {

ShelfSourceState shelfSourceState(const FileProbeResult& probeResult, bool hasCapturedBaseline) {
  if (probeResult.is<FileProbeResult::Present>()) {
    return hasCapturedBaseline ? ShelfSourceState::verified : ShelfSourceState::unverifiable;
  }
  if (const auto* replaced = probeResult.as<FileProbeResult::Replaced>()) {
    // A changed identity alone does not mean another file: one that the classifier finds rewritten
    // in place still counts as verified.
    return FileIdentityReplacementClassifier::classify(replaced->expected, replaced->actual) ==
                   FileIdentityReplacement::rewrittenInPlace
               ? ShelfSourceState::verified
               : ShelfSourceState::replaced;
  }
  if (probeResult.is<FileProbeResult::Absent>()) return ShelfSourceState::missing;
  return ShelfSourceState::unverifiable;
}

}  // namespace trovane
