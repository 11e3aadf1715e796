/*
 * Turns the kernel's inotify records into folder events with full paths. Adding a watch stores its
 * number and folder in a map under a lock; reading drains the descriptor and then looks up each
 * record's number in that map. A record whose number is not there yet is held for one more read.
 * Dropping all watches empties the map first, so what is still queued finds no folder and is
 * discarded.
 */
#include "platform/posix/InotifyFolderWatch.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <sys/inotify.h>
#include <unistd.h>

namespace trovane {

// Non-blocking, so that readEvents can read until nothing is left and then return instead of
// waiting.
InotifyFolderWatch::InotifyFolderWatch() : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (descriptor_ < 0) throw std::system_error(errno, std::generic_category(), "inotify_init1");
}

InotifyFolderWatch::~InotifyFolderWatch() { ::close(descriptor_); }

bool InotifyFolderWatch::watch(const std::string& folder) {
  // A path that is no folder, or is a symbolic link, is refused. A folder already watched gives
  // the same number again, so its map entry is only overwritten.
  const int watch = ::inotify_add_watch(descriptor_, folder.c_str(),
                                        IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW);
  if (watch < 0) return false;
  const std::lock_guard lock(foldersLock_);
  folders_[watch] = folder;
  return true;
}

void InotifyFolderWatch::unwatchAll() {
  std::unordered_map<int, std::string> folders;
  {
    // The lock must be released before readEvents below, because resolve takes the same mutex.
    const std::lock_guard lock(foldersLock_);
    folders.swap(folders_);
  }
  for (const auto& [watch, folder] : folders) ::inotify_rm_watch(descriptor_, watch);
  // The removals queue IN_IGNORED events, and older events may wait: drop them all.
  readEvents();
  unresolved_.clear();
}

std::vector<FolderEvent> InotifyFolderWatch::readEvents() {
  // Records held over from the last read go first, ahead of newer ones.
  std::vector<Unresolved> raw = std::move(unresolved_);
  unresolved_.clear();
  alignas(struct inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t length = ::read(descriptor_, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) break;
    for (ssize_t offset = 0; offset < length;) {
      // Records vary in length: a fixed header, then len bytes of name padded with nulls. The
      // offset moves past both, and strnlen cuts the padding off.
      struct inotify_event event;
      std::memcpy(&event, buffer + offset, sizeof event);
      const char* name = buffer + offset + sizeof event;
      offset += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        // An overflow belongs to no watch, so it carries -1 and is passed on without a lookup.
        raw.push_back({-1, event.mask, {}, 0});
        continue;
      }
      raw.push_back({event.wd, event.mask, std::string(name, ::strnlen(name, event.len)), 1});
    }
  }
  return resolve(std::move(raw));
}

std::vector<FolderEvent> InotifyFolderWatch::resolve(std::vector<Unresolved> raw) {
  std::vector<FolderEvent> events;
  const std::lock_guard lock(foldersLock_);
  for (auto& event : raw) {
    if (event.mask & IN_Q_OVERFLOW) {
      events.push_back({FolderEvent::Kind::overflow, {}});
      continue;
    }
    // A new record has readsLeft at 1: if unknown now, it is kept with 0, and if still unknown at
    // the next read, it is dropped.
    const auto folder = folders_.find(event.watch);
    if (folder == folders_.end()) {
      // Its watch may be recorded any moment now by the thread that made it.
      if (event.readsLeft-- > 0) unresolved_.push_back(std::move(event));
      continue;
    }
    // The kernel sends this when a watch is gone, so its number is forgotten.
    if (event.mask & IN_IGNORED) {
      folders_.erase(folder);
      continue;
    }
    // Events about the watched folder itself carry no name and are not reported.
    if (event.name.empty()) continue;
    const std::string path = folder->second + "/" + event.name;
    // Folders are reported when created or moved in. A new file usually gives two events,
    // fileCreated and, once its writer closes it, fileWritten.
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
  return events;
}

}  // namespace trovane
