#pragma once

#include "platform/Bundle.h"

#include <filesystem>

namespace trovane {

// The bundle of an installed (or built) program: <prefix>/bin/<executable>,
// <prefix>/share/trovane/Info.plist and the resource bundles in <prefix>/share/trovane/.
class InstalledBundle final : public Bundle {
 public:
  // The layout around an executable at `executablePath`.
  explicit InstalledBundle(const std::filesystem::path& executablePath);

  std::filesystem::path bundleFolder() const override { return prefix_; }
  std::optional<std::filesystem::path> resourceFolder() const override;
  std::filesystem::path executableFolder() const override { return executableFolder_; }
  const InfoDictionary& infoDictionary() const override { return info_; }

  // The running program's executable, from /proc/self/exe.
  static std::filesystem::path runningExecutable();
  // Reads an XML or binary property list's top-level dictionary; an unreadable file gives an
  // empty dictionary.
  static InfoDictionary readInfoDictionary(const std::filesystem::path& plistPath);

 private:
  std::filesystem::path executableFolder_;
  std::filesystem::path prefix_;
  InfoDictionary info_;
};

}  // namespace trovane
