/*
 * Takes one text value out of a JSON file in the resource folder. bundleIdentifier only supplies
 * the folder and the searched places, while readBundleIdentifier checks in turn the folder, the
 * file, its JSON and the value, and throws a ReleaseIdentityError with its own message at the
 * first that fails.
 */
#include "core/policy/release/TrovaneRelease.h"

#include "core/model/CoreResources.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace trovane {

std::string TrovaneRelease::readBundleIdentifier(const std::optional<std::filesystem::path>& coreBundle,
                                                 const std::vector<std::filesystem::path>& searched) {
  if (!coreBundle) {
    std::string places;
    for (const auto& place : searched) places += (places.empty() ? "" : ", ") + place.string();
    throw ReleaseIdentityError(std::string("Release.json: the resource folder ") + CoreResources::folderName +
                               " was not found (looked in: " + (places.empty() ? "nowhere" : places) + ")");
  }
  const auto path = *coreBundle / "Release.json";
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ReleaseIdentityError("Release.json could not be read at " + path.string());
  // The false turns off the parser's exceptions: broken JSON comes back as a discarded value,
  // which the next test reports together with the path.
  const auto json = nlohmann::json::parse(file, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    throw ReleaseIdentityError("Release.json at " + path.string() + " is not a JSON object");
  }
  const auto found = json.find("BUNDLE_ID");
  // The type test must stay ahead of get_ref, which throws nlohmann's own error on a value that is
  // not a string.
  if (found == json.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    throw ReleaseIdentityError("Release.json at " + path.string() + " has no \"BUNDLE_ID\" text");
  }
  return found->get<std::string>();
}

std::string TrovaneRelease::bundleIdentifier(const CoreResources& resources) {
  return readBundleIdentifier(resources.folder(), resources.searchedPlaces());
}

}  // namespace trovane
