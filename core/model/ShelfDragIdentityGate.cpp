/*
 * Turns probe results into verdicts on whether files may leave the shelf. `candidates` is the one
 * step that probes; its list then goes to the list form of `decision` for a single verdict, or to
 * `assess` for the first refusal plus a state per entry. Both judge each file through the
 * single-probe `decision`, and `refusal` afterwards applies the strictness of a particular file
 * action. Nothing is kept between calls, so a verdict is only as fresh as the probes passed in.
 */
#include "core/model/ShelfDragIdentityGate.h"

#include "core/model/FileIdentityReplacementClassifier.h"
#include "core/model/FileReference.h"

namespace trovane {

std::optional<ShelfDragIdentityRefusal> ShelfDragIdentityDecision::refusal(FileActionIdentityRequirement requirement) const {
  if (const auto* refuse = as<Refuse>()) return refuse->refusal;
  if (is<AllowRewrittenInPlace>() && requirement == FileActionIdentityRequirement::exact) {
    return ShelfDragIdentityRefusal::SourceReplaced{};
  }
  return std::nullopt;
}

ShelfDragIdentityDecision ShelfDragIdentityGate::decision(const FileProbeResult& probeResult, bool hasCapturedBaseline) {
  using Refusal = ShelfDragIdentityRefusal;
  if (probeResult.is<FileProbeResult::Present>()) {
    // Without a captured identity, presence shows only that some file stands there, not that it is
    // the same one.
    if (hasCapturedBaseline) return Decision::Allow{};
    return Decision::Refuse{Refusal::SourceIdentityUnknown{}};
  }
  if (const auto* replaced = probeResult.as<FileProbeResult::Replaced>()) {
    if (FileIdentityReplacementClassifier::classify(replaced->expected, replaced->actual) ==
        FileIdentityReplacement::rewrittenInPlace) {
      return Decision::AllowRewrittenInPlace{};
    }
    return Decision::Refuse{Refusal::SourceReplaced{}};
  }
  if (const auto* unavailable = probeResult.as<FileProbeResult::Unavailable>()) {
    return Decision::Refuse{Refusal::SourceUnverifiable{unavailable->failure}};
  }
  // Reached by any result that is not one of the three kinds tested above.
  return Decision::Refuse{Refusal::SourceMissing{}};
}

ShelfDragIdentityDecision ShelfDragIdentityGate::decision(const std::vector<ShelfDragIdentityCandidate>& candidates) {
  Decision combined = Decision::Allow{};
  for (const auto& candidate : candidates) {
    Decision single = decision(candidate.probeResult, candidate.hasCapturedBaseline);
    if (single.is<Decision::Refuse>()) return single;
    // A later plain pass does not reset this: allow, rewritten, allow gives rewritten.
    if (single.is<Decision::AllowRewrittenInPlace>()) combined = single;
  }
  return combined;
}

ShelfDragIdentityAssessment ShelfDragIdentityGate::assess(const std::vector<ShelfDragIdentityCandidate>& candidates) {
  ShelfDragIdentityAssessment assessment;
  for (const auto& candidate : candidates) {
    const ShelfSourceState state = shelfSourceState(candidate.probeResult, candidate.hasCapturedBaseline);
    // `try_emplace` leaves an existing state alone, so `slot` still holds the entry's earlier one
    // here.
    const auto [slot, isNew] = assessment.sourceStates.try_emplace(candidate.id, state);
    // Several candidates of one entry are several of its files: one refused file marks the entry.
    const bool hidesRefusal = state == ShelfSourceState::verified && slot->second != ShelfSourceState::verified;
    if (!isNew && !hidesRefusal) slot->second = state;

    // Only the judging stops at the first refusal; the loop runs on to fill in the remaining
    // states.
    if (!assessment.refusal) {
      const Decision single = decision(candidate.probeResult, candidate.hasCapturedBaseline);
      if (const auto* refuse = single.as<Decision::Refuse>()) assessment.refusal = refuse->refusal;
    }
  }
  return assessment;
}

std::vector<ShelfDragIdentityCandidate> ShelfDragIdentityGate::candidates(const ShelfEntry& entry, const FileProbe& probe) {
  std::vector<ShelfDragIdentityCandidate> result;
  std::optional<std::string> referencedPath;
  if (entry.reference) {
    result.push_back({entry.id, probe.probeOriginalLocation(*entry.reference), entry.reference->capturedIdentity.has_value()});
    referencedPath = entry.reference->lastKnownURL.standardized().path();
  }
  for (const auto& url : entry.snapshot.fileURLs()) {
    // The referenced file usually needs skipping here: probed again without a baseline, it would
    // be refused when present and block the entry.
    if (referencedPath && url.isLocalFileUrl() && url.standardized().path() == *referencedPath) continue;
    result.push_back({entry.id, probe.probeOriginalLocation(FileReference(url)), false});
  }
  return result;
}

}  // namespace trovane
