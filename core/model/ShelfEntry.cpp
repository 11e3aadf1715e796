#include "core/model/ShelfEntry.h"

namespace trovane {

namespace {

std::optional<FileReference> referenceForFirstFile(const PasteboardSnapshot& snapshot) {
  const auto urls = snapshot.fileURLs();
  if (urls.empty()) return std::nullopt;
  return FileReference::capturing(urls.front());
}

}  // namespace

ShelfEntry::ShelfEntry(Uuid id, PasteboardSnapshot snapshot, std::optional<FileReference> reference,
                       ShelfSourceState sourceState, std::optional<Date> pinnedAt)
    : id(id),
      snapshot(std::move(snapshot)),
      reference(reference ? std::move(reference) : referenceForFirstFile(this->snapshot)),
      pinnedAt(pinnedAt),
      sourceState(sourceState) {}

ShelfEntry::ShelfEntry(Uuid id, const Url& fileURL)
    : id(id), reference(FileReference::capturing(fileURL)), pinnedAt(std::nullopt), sourceState(ShelfSourceState::verified) {
  snapshot = PasteboardSnapshot(reference->lastKnownURL);
}

}  // namespace trovane
