#include "core/model/CoreResources.h"

#include "platform/posix/InstalledBundle.h"

#include <system_error>

namespace trovane {

std::vector<std::filesystem::path> CoreResources::searchPlaces(const Bundle& mainBundle) {
  const auto resources = mainBundle.resourceFolder();
  // Inside an application bundle only its resource folder counts.
  if (mainBundle.bundleFolder().extension() == ".app") {
    if (!resources) return {};
    return {*resources / folderName};
  }
  // The core library is linked into the program, so its own bundle is the main bundle.
  std::vector<std::filesystem::path> places;
  if (resources) places.push_back(*resources / folderName);
  places.push_back(mainBundle.bundleFolder() / folderName);
  places.push_back(mainBundle.executableFolder() / folderName);
  return places;
}

std::optional<std::filesystem::path> CoreResources::locate(const Bundle& mainBundle) {
  for (const auto& place : searchPlaces(mainBundle)) {
    std::error_code error;
    if (std::filesystem::is_directory(place, error)) return place;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> CoreResources::bundle() {
  static const std::optional<std::filesystem::path> found = locate(InstalledBundle::main());
  return found;
}

}  // namespace trovane
