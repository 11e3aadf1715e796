#pragma once

#include "platform/FolderWatch.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace trovane {

// FolderWatch on Linux inotify (non-blocking descriptor, close-on-exec). A watch overflow
// (IN_Q_OVERFLOW) is reported as `overflow`; a watched folder that goes away drops out by itself.
// `watch` may run on another thread than the reads: it looks the folder up, which can hang on a
// folder that stopped answering, and the reads never wait for it.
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
  // An event read before the watch that caused it was recorded (the watch is made on another
  // thread): kept for the next read.
  struct Unresolved {
    int watch;
    std::uint32_t mask;
    std::string name;
    int readsLeft;
  };
  std::vector<FolderEvent> resolve(std::vector<Unresolved> raw);

  int descriptor_ = -1;
  std::mutex foldersLock_;
  std::unordered_map<int, std::string> folders_;
  std::vector<Unresolved> unresolved_;
};

}  // namespace trovane
