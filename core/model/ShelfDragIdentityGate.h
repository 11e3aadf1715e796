#pragma once

#include "core/model/FileActionIdentityRequirement.h"
#include "core/model/FileProbe.h"
#include "core/model/FileProbeResult.h"
#include "core/model/ShelfDragIdentityRefusal.h"
#include "core/model/ShelfEntry.h"
#include "core/model/ShelfSourceState.h"
#include "foundation/Uuid.h"

#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace trovane {

// Whether one probed file may leave the shelf.
struct ShelfDragIdentityDecision {
  struct Refuse {
    ShelfDragIdentityRefusal refusal;
    bool operator==(const Refuse&) const = default;
  };
  // The captured file is in place.
  struct Allow {
    bool operator==(const Allow&) const = default;
  };
  // The captured file was rewritten in place (a safe save).
  struct AllowRewrittenInPlace {
    bool operator==(const AllowRewrittenInPlace&) const = default;
  };

  using Case = std::variant<Refuse, Allow, AllowRewrittenInPlace>;
  Case value;

  ShelfDragIdentityDecision(Refuse refuse) : value(std::move(refuse)) {}
  ShelfDragIdentityDecision(Allow allow) : value(allow) {}
  ShelfDragIdentityDecision(AllowRewrittenInPlace allow) : value(allow) {}

  template <typename C>
  bool is() const { return std::holds_alternative<C>(value); }
  template <typename C>
  const C* as() const { return std::get_if<C>(&value); }

  bool permitsDrag() const { return !is<Refuse>(); }
  // What stops a file action with this requirement; none when it may go ahead. An exact
  // requirement refuses a file rewritten in place as a replaced one.
  std::optional<ShelfDragIdentityRefusal> refusal(FileActionIdentityRequirement requirement) const;

  bool operator==(const ShelfDragIdentityDecision&) const = default;
};

// One probed file of an entry about to leave the shelf.
struct ShelfDragIdentityCandidate {
  // The shelf entry's id.
  Uuid id;
  FileProbeResult probeResult;
  // Whether the identity the probe compared with was captured when the file came to the shelf.
  bool hasCapturedBaseline = false;

  bool operator==(const ShelfDragIdentityCandidate&) const = default;
};

// The verdict over everything a drag-out carries.
struct ShelfDragIdentityAssessment {
  // The first refusal in candidate order; it decides the text shown.
  std::optional<ShelfDragIdentityRefusal> refusal;
  // The state of every candidate's entry, also of those after the first refusal.
  std::map<Uuid, ShelfSourceState> sourceStates;

  bool permitsDrag() const { return !refusal; }

  bool operator==(const ShelfDragIdentityAssessment&) const = default;
};

// Lets a file leave the shelf, by a drag-out or a file action, only when what stands at its place
// is still the file that was put there (or that file rewritten in place). Pure: it touches
// neither the file system nor the shelf; callers probe first.
struct ShelfDragIdentityGate {
  using Decision = ShelfDragIdentityDecision;

  // The decision for one fresh probe; `hasCapturedBaseline` tells whether the entry's reference
  // holds a captured identity.
  static Decision decision(const FileProbeResult& probeResult, bool hasCapturedBaseline);
  // One decision for all the probed files of an entry: the first refusal in order; otherwise a
  // pass that is rewritten in place when any file was; an empty list passes.
  static Decision decision(const std::vector<ShelfDragIdentityCandidate>& candidates);

  // Every candidate gets its entry's state (a candidate that passes never hides an earlier
  // refusal of the same entry); the first refusal is kept. An empty list permits the drag.
  static ShelfDragIdentityAssessment assess(const std::vector<ShelfDragIdentityCandidate>& candidates);

  // Probes every file the entry would hand out, so that none leaves unchecked: its reference
  // (judged against the captured identity), then each further file URL of its snapshot, which
  // has no captured identity and so can never pass when present. Empty for an entry that
  // carries no file.
  static std::vector<ShelfDragIdentityCandidate> candidates(const ShelfEntry& entry, const FileProbe& probe);
};

}  // namespace trovane
