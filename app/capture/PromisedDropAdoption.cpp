#include "app/capture/PromisedDropAdoption.h"

#include "app/capture/PromisedDropFolder.h"
#include "app/capture/PromisedFileIngestor.h"
#include "app/capture/PromisedFolderLanding.h"
#include "core/model/ShelfQueue.h"
#include "foundation/Uuid.h"

#include <set>
#include <string>

namespace trovane {
namespace {

// A file's path as entries and looks at a folder both spell it: no trailing slash.
std::string plainPath(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::function<void()> PromisedDropAdoption::adopt(const std::filesystem::path& root, std::int64_t markedBeforeNs,
                                                  std::vector<ShelfEntry>& restored, const FileSystem& fileSystem,
                                                  const Bookmarks& bookmarks, Logger& logger) {
  const auto taken = PromisedDropFolder::takenFolders(root, markedBeforeNs);
  if (taken.empty()) return {};
  std::set<std::string> onShelf;
  for (const auto& entry : restored) {
    if (entry.reference) onShelf.insert(plainPath(entry.reference->lastKnownURL.path()));
  }
  std::vector<std::filesystem::path> settled;
  std::size_t adopted = 0;
  std::size_t removed = 0;
  // As long as a running program waits for a sender that said it saved.
  const auto patienceNs = std::int64_t(PromisedFolderLanding::giveUpAfterIdle * 1e9);
  for (const auto& [folder, markedNs] : taken) {
    const auto found = PromisedDropFolder::arrivals(folder);
    if (found.empty()) {
      // Nothing came yet: a sender still extracting (it makes the folder again when it is gone)
      // is adopted at a later start, until it has had that long.
      if (markedBeforeNs - markedNs < patienceNs) continue;
      PromisedDropFolder::removeIfEmpty(folder);
      PromisedDropFolder::unmarkTaken(folder);
      continue;
    }
    bool keepsMark = false;
    for (const auto& arrival : found) {
      const std::filesystem::path path = folder / arrival.name;
      if (onShelf.contains(plainPath(path.string()))) continue;
      if (restored.size() >= ShelfQueue::maximumEntryCount) {
        PromisedDropFolder::discard(path);
        ++removed;
        continue;
      }
      const auto url = Url::fileUrl(path.string(), arrival.isFolder);
      if (!url) continue;
      ShelfEntry entry(Uuid::random(), *url, fileSystem, bookmarks);
      if (!entry.reference || !entry.reference->capturedIdentity) {
        // Not readable now: left marked, for a later start.
        keepsMark = true;
        continue;
      }
      onShelf.insert(plainPath(path.string()));
      restored.push_back(std::move(entry));
      ++adopted;
    }
    if (keepsMark) continue;
    if (PromisedDropFolder::arrivals(folder).empty()) {
      // All of it refused for want of room: neither folder nor mark has anything left to keep.
      PromisedDropFolder::removeIfEmpty(folder);
      PromisedDropFolder::unmarkTaken(folder);
    } else {
      settled.push_back(folder);
    }
  }
  logger.info(PromisedFileIngestor::logCategory, LogMessage("Promised drops of an earlier run adopted: items=")
                                                     .publicValue(std::to_string(adopted))
                                                     .append(", removed for want of room=")
                                                     .publicValue(std::to_string(removed)));
  return [settled = std::move(settled)] {
    for (const auto& folder : settled) PromisedDropFolder::unmarkTaken(folder);
  };
}

}  // namespace trovane
