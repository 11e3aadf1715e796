/*
 * Tells the release build from the development build by bundle identifier and derives the names
 * that keep the two apart.
 */
#include "core/policy/release/TrovaneAppIdentity.h"

namespace trovane {

// The comparison must run before the identifier is moved, which holds because case_ is declared
// before releaseIdentifier_ in the class.
TrovaneAppIdentity::TrovaneAppIdentity(const std::optional<std::string>& bundleIdentifier, std::string releaseIdentifier)
    : case_(bundleIdentifier == developmentBundleIdentifier(releaseIdentifier) ? Case::development : Case::release),
      releaseIdentifier_(std::move(releaseIdentifier)) {}

std::string TrovaneAppIdentity::developmentBundleIdentifier(const std::string& releaseIdentifier) {
  return releaseIdentifier + ".dev";
}

std::set<std::string> TrovaneAppIdentity::competingBundleIdentifiers(const std::string& releaseIdentifier) {
  return {releaseIdentifier, developmentBundleIdentifier(releaseIdentifier)};
}

bool TrovaneAppIdentity::receivesUpdates(const std::optional<std::string>& mainBundleIdentifier, const std::string& releaseIdentifier) {
  // An absent identifier equals no string, so it gets no updates, although the constructor counts
  // it as release.
  return mainBundleIdentifier == releaseIdentifier;
}

std::string TrovaneAppIdentity::bundleIdentifier() const {
  return case_ == Case::development ? developmentBundleIdentifier(releaseIdentifier_) : releaseIdentifier_;
}

std::string TrovaneAppIdentity::applicationSupportFolderName() const {
  return case_ == Case::development ? "Trovane Dev" : "Trovane";
}

}  // namespace trovane
