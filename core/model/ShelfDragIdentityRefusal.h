#pragma once

#include "core/model/FileProbeResult.h"
#include "core/model/ShelfSourceState.h"

#include <string>
#include <variant>

namespace trovane {

// Why a file may not leave the shelf, with the sentences that say so and the state the entry is
// marked with.
struct ShelfDragIdentityRefusal {
  // The place could not be examined; the failure does not change the texts.
  struct SourceUnverifiable {
    FileProbeFailure failure = FileProbeFailure::ioError;
    bool operator==(const SourceUnverifiable&) const = default;
  };
  // Nothing is at the last known place.
  struct SourceMissing {
    bool operator==(const SourceMissing&) const = default;
  };
  // A different file stands at the last known place.
  struct SourceReplaced {
    bool operator==(const SourceReplaced&) const = default;
  };
  // A file is there, but the entry holds no captured identity to compare it with.
  struct SourceIdentityUnknown {
    bool operator==(const SourceIdentityUnknown&) const = default;
  };

  using Case = std::variant<SourceUnverifiable, SourceMissing, SourceReplaced, SourceIdentityUnknown>;
  Case value;

  ShelfDragIdentityRefusal(SourceUnverifiable unverifiable) : value(unverifiable) {}
  ShelfDragIdentityRefusal(SourceMissing missing) : value(missing) {}
  ShelfDragIdentityRefusal(SourceReplaced replaced) : value(replaced) {}
  ShelfDragIdentityRefusal(SourceIdentityUnknown unknown) : value(unknown) {}

  template <typename C>
  bool is() const { return std::holds_alternative<C>(value); }
  template <typename C>
  const C* as() const { return std::get_if<C>(&value); }

  // The sentence for a refused drag-out, in the current interface language.
  std::string message() const;
  // The sentence for a refused file action, in the current interface language.
  std::string fileActionMessage() const;
  ShelfSourceState sourceState() const;

  bool operator==(const ShelfDragIdentityRefusal&) const = default;
};

}  // namespace trovane
