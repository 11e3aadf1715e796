#pragma once

#include "platform/FileSystem.h"

#include <set>
#include <string>
#include <string_view>

namespace trovane {

// Items on the local disk: statx without following links, lstat, and the mount table of
// /proc/self/mountinfo.
class PosixFileSystem final : public FileSystem {
 public:
  FileAttributes attributesOfItem(const std::string& path) const override;
  LinkStatus linkStatus(const std::string& path) const override;
  bool fileExists(const std::string& path) const override;
  bool isMountPoint(const std::string& path) const override;

  // The mount points listed in a mountinfo text, with their escapes ("\040" for a space) decoded.
  static std::set<std::string, std::less<>> mountPoints(std::string_view mountinfo);

  static const PosixFileSystem& shared();
};

}  // namespace trovane
