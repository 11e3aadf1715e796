#pragma once

#include "platform/FolderWatch.h"

#include <string>
#include <unordered_map>

namespace trovane {

// FolderWatch on Linux inotify (non-blocking descriptor, close-on-exec). A watch overflow
// (IN_Q_OVERFLOW) is reported as `overflow`; a watched folder that goes away drops out by itself.
class InotifyFolderWatch final : public FolderWatch {
 public:
  // Throws std::system_error when inotify cannot be set up (the user's instance limit).
  InotifyFolderWatch();
  ~InotifyFolderWatch() override;
  InotifyFolderWatch(const InotifyFolderWatch&) = delete;
  InotifyFolderWatch& operator=(const InotifyFolderWatch&) = delete;

  bool watch(const std::string& folder) override;
  void unwatchAll() override;
  std::vector<FolderEvent> readEvents() override;

 private:
  int descriptor_ = -1;
  std::unordered_map<int, std::string> folders_;
};

}  // namespace trovane
