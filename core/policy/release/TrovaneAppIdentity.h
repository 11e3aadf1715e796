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
  explicit TrovaneAppIdentity(const std::optional<std::string>& bundleIdentifier);
  TrovaneAppIdentity(const std::optional<std::string>& bundleIdentifier, const std::string& releaseIdentifier);
  static TrovaneAppIdentity release() { return TrovaneAppIdentity(Case::release); }
  static TrovaneAppIdentity development() { return TrovaneAppIdentity(Case::development); }
  // The identity of the running program's main bundle, computed once.
  static const TrovaneAppIdentity& current();

  static const std::string& developmentBundleIdentifier();
  static std::string developmentBundleIdentifier(const std::string& releaseIdentifier);
  // Both identifiers: instances with either one count as the same program.
  static const std::set<std::string>& competingBundleIdentifiers();
  // True only for exactly the release identifier.
  static bool receivesUpdates(const std::optional<std::string>& mainBundleIdentifier);
  static bool receivesUpdates(const std::optional<std::string>& mainBundleIdentifier, const std::string& releaseIdentifier);

  Case value() const { return case_; }
  std::string bundleIdentifier() const;
  std::string preferencesDomain() const { return bundleIdentifier(); }
  std::string applicationSupportFolderName() const;

  bool operator==(const TrovaneAppIdentity&) const = default;

 private:
  explicit TrovaneAppIdentity(Case value) : case_(value) {}
  Case case_;
};

}  // namespace trovane

template <>
struct std::hash<trovane::TrovaneAppIdentity> {
  std::size_t operator()(const trovane::TrovaneAppIdentity& identity) const noexcept {
    return std::hash<trovane::TrovaneAppIdentity::Case>()(identity.value());
  }
};
