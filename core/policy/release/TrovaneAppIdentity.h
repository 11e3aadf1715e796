#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace trovane {

// Which build is running: the release build or the development build (release identifier + ".dev").
class TrovaneAppIdentity {
 public:
  enum class Case { release, development };

  // `development` only for exactly the development identifier; `release` otherwise, also for none.
  TrovaneAppIdentity(const std::optional<std::string>& bundleIdentifier, std::string releaseIdentifier);
  static TrovaneAppIdentity release(std::string releaseIdentifier) {
    return TrovaneAppIdentity(Case::release, std::move(releaseIdentifier));
  }
  static TrovaneAppIdentity development(std::string releaseIdentifier) {
    return TrovaneAppIdentity(Case::development, std::move(releaseIdentifier));
  }

  static std::string developmentBundleIdentifier(const std::string& releaseIdentifier);
  // Both identifiers: instances with either one count as the same program.
  static std::set<std::string> competingBundleIdentifiers(const std::string& releaseIdentifier);
  // True only for exactly the release identifier.
  static bool receivesUpdates(const std::optional<std::string>& mainBundleIdentifier, const std::string& releaseIdentifier);

  Case value() const { return case_; }
  const std::string& releaseBundleIdentifier() const { return releaseIdentifier_; }
  std::string bundleIdentifier() const;
  std::string preferencesDomain() const { return bundleIdentifier(); }
  std::string applicationSupportFolderName() const;

  bool operator==(const TrovaneAppIdentity&) const = default;

 private:
  TrovaneAppIdentity(Case value, std::string releaseIdentifier)
      : case_(value), releaseIdentifier_(std::move(releaseIdentifier)) {}
  Case case_;
  std::string releaseIdentifier_;
};

}  // namespace trovane

template <>
struct std::hash<trovane::TrovaneAppIdentity> {
  std::size_t operator()(const trovane::TrovaneAppIdentity& identity) const noexcept {
    return std::hash<trovane::TrovaneAppIdentity::Case>()(identity.value());
  }
};
