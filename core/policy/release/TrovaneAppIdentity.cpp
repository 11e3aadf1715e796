#include "core/policy/release/TrovaneAppIdentity.h"

#include "core/policy/release/TrovaneRelease.h"
#include "platform/posix/InstalledBundle.h"

namespace trovane {

TrovaneAppIdentity::TrovaneAppIdentity(const std::optional<std::string>& bundleIdentifier)
    : TrovaneAppIdentity(bundleIdentifier, TrovaneRelease::bundleIdentifier()) {}

TrovaneAppIdentity::TrovaneAppIdentity(const std::optional<std::string>& bundleIdentifier, const std::string& releaseIdentifier)
    : case_(bundleIdentifier == developmentBundleIdentifier(releaseIdentifier) ? Case::development : Case::release) {}

const TrovaneAppIdentity& TrovaneAppIdentity::current() {
  static const TrovaneAppIdentity identity(InstalledBundle::main().bundleIdentifier());
  return identity;
}

std::string TrovaneAppIdentity::developmentBundleIdentifier(const std::string& releaseIdentifier) {
  return releaseIdentifier + ".dev";
}

const std::string& TrovaneAppIdentity::developmentBundleIdentifier() {
  static const std::string identifier = developmentBundleIdentifier(TrovaneRelease::bundleIdentifier());
  return identifier;
}

const std::set<std::string>& TrovaneAppIdentity::competingBundleIdentifiers() {
  static const std::set<std::string> identifiers{TrovaneRelease::bundleIdentifier(), developmentBundleIdentifier()};
  return identifiers;
}

bool TrovaneAppIdentity::receivesUpdates(const std::optional<std::string>& mainBundleIdentifier, const std::string& releaseIdentifier) {
  return mainBundleIdentifier == releaseIdentifier;
}

bool TrovaneAppIdentity::receivesUpdates(const std::optional<std::string>& mainBundleIdentifier) {
  return receivesUpdates(mainBundleIdentifier, TrovaneRelease::bundleIdentifier());
}

std::string TrovaneAppIdentity::bundleIdentifier() const {
  return case_ == Case::development ? developmentBundleIdentifier() : TrovaneRelease::bundleIdentifier();
}

std::string TrovaneAppIdentity::applicationSupportFolderName() const {
  return case_ == Case::development ? "Trovane Dev" : "Trovane";
}

}  // namespace trovane
