#pragma once

#include "platform/Bundle.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace trovane {

// The core library's resource folder "Trovane_TrovaneCore.bundle" (English.json, Release.json)
// of one program, looked for once, when made.
class CoreResources {
 public:
  static constexpr const char* folderName = "Trovane_TrovaneCore.bundle";

  // The resources of the program whose bundle is `mainBundle`.
  explicit CoreResources(const Bundle& mainBundle);

  // The folder; no value when no search place holds it.
  const std::optional<std::filesystem::path>& folder() const { return folder_; }
  // The places that were looked at, in order.
  const std::vector<std::filesystem::path>& searchedPlaces() const { return searchedPlaces_; }

  // The places looked at for a main bundle, in order.
  static std::vector<std::filesystem::path> searchPlaces(const Bundle& mainBundle);
  // The first of the search places that exists as a folder.
  static std::optional<std::filesystem::path> locate(const Bundle& mainBundle);

 private:
  std::vector<std::filesystem::path> searchedPlaces_;
  std::optional<std::filesystem::path> folder_;
};

}  // namespace trovane
