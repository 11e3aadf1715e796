#pragma once

#include "core/model/FileIdentity.h"
#include "foundation/Url.h"

#include <optional>
#include <variant>

namespace trovane {

// Why a file's place could not be examined. The probe produces only the last four; the
// bookmark cases exist so that every consumer handles them.
enum class FileProbeFailure { staleBookmark, bookmarkResolutionFailed, permissionDenied, ioError, danglingSymlink, volumeUnreachable };

// What a probe found at a reference's last known place.
struct FileProbeResult {
  // The captured file (or, without a captured identity, some file) is there.
  struct Present {
    Url resolvedURL;
    FileIdentity identity;
    bool operator==(const Present&) const = default;
  };
  // The place could not be examined.
  struct Unavailable {
    FileProbeFailure failure;
    bool operator==(const Unavailable&) const = default;
  };
  // Another file stands at the place.
  struct Replaced {
    Url resolvedURL;
    std::optional<FileIdentity> expected;
    FileIdentity actual;
    bool operator==(const Replaced&) const = default;
  };
  // Nothing is there.
  struct Absent {
    bool operator==(const Absent&) const = default;
  };

  using Case = std::variant<Present, Unavailable, Replaced, Absent>;
  Case value;

  FileProbeResult(Present present) : value(std::move(present)) {}
  FileProbeResult(Unavailable unavailable) : value(unavailable) {}
  FileProbeResult(Replaced replaced) : value(std::move(replaced)) {}
  FileProbeResult(Absent absent) : value(absent) {}

  template <typename C>
  bool is() const { return std::holds_alternative<C>(value); }
  template <typename C>
  const C* as() const { return std::get_if<C>(&value); }

  bool operator==(const FileProbeResult&) const = default;
};

}  // namespace trovane
