#pragma once

#include "platform/Workspace.h"

#include <map>
#include <string>
#include <vector>

namespace trovane {

// Files the test declared, with their kind and icon name; records what it was asked to open and
// reveal.
class FakeWorkspace final : public Workspace {
 public:
  struct File {
    std::string kindText;
    std::string iconName;
    // What the file's name alone says; the content's icon name when not given.
    std::string iconNameFromName = {};
  };

  void addFile(const std::string& path, File file) { files_[path] = std::move(file); }

  bool open(const std::string& path) override {
    if (!isAbsolute(path)) return false;
    opened_.push_back(path);
    return true;
  }
  bool reveal(const std::vector<std::string>& paths) override {
    std::vector<std::string> request;
    for (const std::string& path : paths) {
      if (isAbsolute(path)) request.push_back(path);
    }
    if (request.empty()) return false;
    revealed_.insert(revealed_.end(), request.begin(), request.end());
    revealRequests_.push_back(std::move(request));
    return true;
  }
  std::string kindText(const std::string& path) const override {
    const auto found = files_.find(path);
    return found == files_.end() ? std::string() : found->second.kindText;
  }
  std::string iconName(const std::string& path) const override {
    const auto found = files_.find(path);
    return found == files_.end() ? std::string() : found->second.iconName;
  }

  std::string iconNameFromName(const std::string& path, bool isFolder) const override {
    if (isFolder) return "folder";
    const auto found = files_.find(path);
    if (found == files_.end()) return std::string();
    return found->second.iconNameFromName.empty() ? found->second.iconName : found->second.iconNameFromName;
  }

  const std::vector<std::string>& opened() const { return opened_; }
  // Every path shown, and the requests they came in.
  const std::vector<std::string>& revealed() const { return revealed_; }
  const std::vector<std::vector<std::string>>& revealRequests() const { return revealRequests_; }

 private:
  // Like the real one, it never looks at the files: any absolute path is handed on.
  static bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

  std::map<std::string, File> files_;
  std::vector<std::string> opened_;
  std::vector<std::string> revealed_;
  std::vector<std::vector<std::string>> revealRequests_;
};

}  // namespace trovane
