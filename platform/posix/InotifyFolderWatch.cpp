#include "platform/posix/InotifyFolderWatch.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <sys/inotify.h>
#include <unistd.h>

namespace trovane {

InotifyFolderWatch::InotifyFolderWatch() : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "inotify_init1");
}

InotifyFolderWatch::~InotifyFolderWatch() { ::close(descriptor_); }

bool InotifyFolderWatch::watch(const std::string& folder) {
  const int watch = ::inotify_add_watch(descriptor_, folder.c_str(),
                                        IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW);
  if (watch < 0) return false;
  folders_[watch] = folder;
  return true;
}

void InotifyFolderWatch::unwatchAll() {
  for (const auto& [watch, folder] : folders_) ::inotify_rm_watch(descriptor_, watch);
  folders_.clear();
  // The removals queue IN_IGNORED events, and older events may wait: drop them all.
  readEvents();
}

std::vector<FolderEvent> InotifyFolderWatch::readEvents() {
  std::vector<FolderEvent> events;
  alignas(struct inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t length = ::read(descriptor_, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) break;
    for (ssize_t offset = 0; offset < length;) {
      struct inotify_event event;
      std::memcpy(&event, buffer + offset, sizeof event);
      const char* name = buffer + offset + sizeof event;
      offset += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        events.push_back({FolderEvent::Kind::overflow, {}});
        continue;
      }
      const auto folder = folders_.find(event.wd);
      if (folder == folders_.end()) continue;
      if (event.mask & IN_IGNORED) {
        folders_.erase(folder);
        continue;
      }
      if (event.len == 0) continue;
      const std::string path = folder->second + "/" + std::string(name, ::strnlen(name, event.len));
      if (event.mask & IN_ISDIR) {
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) events.push_back({FolderEvent::Kind::folderAppeared, path});
      } else if (event.mask & IN_CREATE) {
        events.push_back({FolderEvent::Kind::fileCreated, path});
      } else if (event.mask & IN_CLOSE_WRITE) {
        events.push_back({FolderEvent::Kind::fileWritten, path});
      } else if (event.mask & IN_MOVED_TO) {
        events.push_back({FolderEvent::Kind::fileMovedIn, path});
      }
    }
  }
  return events;
}

}  // namespace trovane
