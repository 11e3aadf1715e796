#pragma once

#include "platform/Bundle.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace trovane {

// The core library's resource folder "Trovane_TrovaneCore.bundle" (English.json, Release.json).
struct CoreResources {
  static constexpr const char* folderName = "Trovane_TrovaneCore.bundle";

  // The folder for the running program, found once; no value when no place holds it.
  static std::optional<std::filesystem::path> bundle();
  // The places looked at for a main bundle, in order.
  static std::vector<std::filesystem::path> searchPlaces(const Bundle& mainBundle);
  // The first of the search places that exists as a folder.
  static std::optional<std::filesystem::path> locate(const Bundle& mainBundle);
};

}  // namespace trovane
