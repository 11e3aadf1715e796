#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trovane {

// The build's release identity could not be read: says which file and where it was looked for.
class ReleaseIdentityError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CoreResources;

// The release bundle identifier, from "BUNDLE_ID" in the core resource bundle's "Release.json".
struct TrovaneRelease {
  // Reads it from the program's core resources; throws ReleaseIdentityError when it cannot be had.
  static std::string bundleIdentifier(const CoreResources& resources);
  // Reads "BUNDLE_ID" from the Release.json in `coreBundle`; `searched` names the places that were
  // looked at, for the error message when no bundle was found.
  static std::string readBundleIdentifier(const std::optional<std::filesystem::path>& coreBundle,
                                          const std::vector<std::filesystem::path>& searched);
};

}  // namespace trovane
