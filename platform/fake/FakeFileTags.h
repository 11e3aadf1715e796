#pragma once

#include "platform/FileTags.h"

#include <cerrno>
#include <map>
#include <set>
#include <system_error>

namespace trovane {

// Tag names kept in memory for the files it was told about; other paths fail with ENOENT.
class FakeFileTags final : public FileTags {
 public:
  void addFile(const std::string& path) { files_.insert(path); }
  // Every write fails with `error` (0 lets writes through again).
  void failWrites(int error) { writeError_ = error; }

  std::vector<std::string> tagNames(const std::string& path) const override {
    if (!files_.contains(path)) throw std::system_error(ENOENT, std::generic_category(), "tags");
    const auto found = tags_.find(path);
    return found == tags_.end() ? std::vector<std::string>{} : found->second;
  }

  void setTagNames(const std::string& path, const std::vector<std::string>& names) const override {
    if (!files_.contains(path)) throw std::system_error(ENOENT, std::generic_category(), "tags");
    if (writeError_ != 0) throw std::system_error(writeError_, std::generic_category(), "tags");
    for (const auto& name : names) {
      if (name.empty() || name.find(',') != std::string::npos) {
        throw std::system_error(EINVAL, std::generic_category(), "tag name cannot be stored");
      }
    }
    if (names.empty()) {
      tags_.erase(path);
    } else {
      tags_[path] = names;
    }
  }

 private:
  std::set<std::string> files_;
  mutable std::map<std::string, std::vector<std::string>> tags_;
  int writeError_ = 0;
};

}  // namespace trovane
