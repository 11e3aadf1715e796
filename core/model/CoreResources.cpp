#include "core/model/CoreResources.h"

#include <system_error>

namespace trovane {

CoreResources::CoreResources(const Bundle& mainBundle)
    : searchedPlaces_(searchPlaces(mainBundle)), folder_(locate(mainBundle)) {}

std::vector<std::filesystem::path> CoreResources::searchPlaces(const Bundle& mainBundle) {
  // The core library is linked into the program, so its own bundle is the main bundle.
  std::vector<std::filesystem::path> places;
  if (const auto resources = mainBundle.resourceFolder()) places.push_back(*resources / folderName);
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

}  // namespace trovane
