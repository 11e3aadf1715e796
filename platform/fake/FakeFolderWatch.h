#pragma once

#include "platform/FolderWatch.h"

#include <set>
#include <string>
#include <vector>

namespace trovane {

// A FolderWatch for tests: the test reports what happens on its pretend disk, and the events of
// watched folders come out as inotify would give them.
class FakeFolderWatch final : public FolderWatch {
 public:
  bool watch(const std::string& folder) override {
    if (existing_.count(folder) == 0) return false;
    folders_.insert(folder);
    return true;
  }
  void unwatchAll() override {
    folders_.clear();
    events_.clear();
  }
  std::vector<FolderEvent> readEvents() override {
    std::vector<FolderEvent> events;
    events.swap(events_);
    return events;
  }

  // A file made, written and closed at `path`.
  void fileWritten(const std::string& path) {
    happened(FolderEvent::Kind::fileCreated, path);
    happened(FolderEvent::Kind::fileWritten, path);
  }
  // An existing file opened, written and closed again.
  void fileRewritten(const std::string& path) { happened(FolderEvent::Kind::fileWritten, path); }
  void fileMoved(const std::string& path) { happened(FolderEvent::Kind::fileMovedIn, path); }
  // A folder made at `path`; only folders made are watchable.
  void folderMade(const std::string& path) {
    existing_.insert(path);
    happened(FolderEvent::Kind::folderAppeared, path);
  }
  void overflow() { events_.push_back({FolderEvent::Kind::overflow, {}}); }

  bool isWatching(const std::string& folder) const { return folders_.count(folder) != 0; }

 private:
  void happened(FolderEvent::Kind kind, const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && folders_.count(path.substr(0, slash)) != 0) events_.push_back({kind, path});
  }

  std::set<std::string> existing_;
  std::set<std::string> folders_;
  std::vector<FolderEvent> events_;
};

}  // namespace trovane
