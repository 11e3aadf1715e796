/*
 * Builds shelf entries from ready values, from a snapshot or from one file, capturing a file
 * reference in the last two cases where there is a file URL.
 */
#include "core/model/ShelfEntry.h"

namespace trovane {

ShelfEntry::ShelfEntry(Uuid id, PasteboardSnapshot snapshot, std::optional<FileReference> reference,
                       ShelfSourceState sourceState, std::optional<Date> pinnedAt)
    : id(id),
      snapshot(std::move(snapshot)),
      reference(std::move(reference)),
      pinnedAt(pinnedAt),
      sourceState(sourceState) {}

ShelfEntry ShelfEntry::capturing(Uuid id, PasteboardSnapshot snapshot, const FileSystem& fileSystem,
                                 const Bookmarks& bookmarks) {
  std::optional<FileReference> reference;
  if (const auto urls = snapshot.fileURLs(); !urls.empty()) {
    reference = FileReference::capturing(urls.front(), fileSystem, bookmarks);
  }
  return ShelfEntry(id, std::move(snapshot), std::move(reference), ShelfSourceState::verified, std::nullopt);
}

ShelfEntry::ShelfEntry(Uuid id, const Url& fileURL, const FileSystem& fileSystem, const Bookmarks& bookmarks)
    : id(id),
      reference(FileReference::capturing(fileURL, fileSystem, bookmarks)),
      pinnedAt(std::nullopt),
      sourceState(ShelfSourceState::verified) {
  // Set in the body because `snapshot` is declared before `reference`: in the initializer list it
  // would be built first and read a reference that does not exist yet.
  snapshot = PasteboardSnapshot(reference->lastKnownURL);
}

}  // namespace trovane
