#pragma once

#include "core/model/FileIdentity.h"
#include "core/model/FileProbeResult.h"
#include "foundation/Url.h"
#include "platform/FileSystem.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace trovane {

struct FileReference;

// Looks at a reference's last known place, never at its bookmark, and says what is there now.
// Never changes anything on disk.
struct FileProbe {
  // What one look at a URL found.
  struct Observation {
    struct Unavailable {
      FileProbeFailure failure;
      bool operator==(const Unavailable&) const = default;
    };
    struct Present {
      bool operator==(const Present&) const = default;
    };
    struct Absent {
      bool operator==(const Absent&) const = default;
    };
    using State = std::variant<Unavailable, Present, Absent>;

    State state;
    std::optional<FileIdentity> identity;

    bool operator==(const Observation&) const = default;
  };

  // Looks at one URL; may throw (std::system_error for file-system failures).
  using ObserveURL = std::function<Observation(const Url&)>;

  // A probe with the given observer, or the default observer over `fileSystem` when none is
  // given. The file system must outlive the probe.
  explicit FileProbe(const FileSystem& fileSystem, ObserveURL observe = {});

  ObserveURL observeURL;

  // What stands at the reference's standardized last known URL now. Never throws.
  FileProbeResult probeOriginalLocation(const FileReference& reference) const;

  // The default observer: the identity at the URL, or, when nothing is found there, why.
  static Observation observe(const Url& url, const FileSystem& fileSystem);
  // The mount folder of the removable-volume path `path` lies on: "/media/USER/X",
  // "/run/media/USER/X" or "/mnt/X"; no value for any other path.
  static std::optional<std::string> volumeFolder(std::string_view path);
};

}  // namespace trovane
