#pragma once

#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfEntry.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"
#include "platform/PasteboardType.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"

#include <string>
#include <vector>

namespace trovane::testing {

// A snapshot of one plain-text item.
inline PasteboardSnapshot textSnapshot(const std::string& text) {
  return PasteboardSnapshot({{{{std::string(PasteboardType::string), PasteboardValue::string(text)}}}});
}

// A snapshot with one file-URL item per URL, in order, as a drop of several files gives.
inline PasteboardSnapshot filesSnapshot(const std::vector<Url>& urls) {
  std::vector<PasteboardSnapshot::Item> items;
  for (const auto& url : urls) {
    items.push_back({{{std::string(PasteboardType::fileURL), PasteboardValue::string(url.absoluteString())}}});
  }
  return PasteboardSnapshot(std::move(items));
}

// The real file system and bookmarks, for tests that capture references to files of their own.
// Without a home folder, a bookmark is resolved at its stored path only.
struct RealFileServices {
  const FileSystem& fileSystem = PosixFileSystem::shared();
  FakeEnvironment environment;
  PosixBookmarks bookmarks{environment, fileSystem};
};

// A content entry (no file), verified and not pinned.
inline ShelfEntry textEntry(const std::string& text) {
  return ShelfEntry(Uuid::random(), textSnapshot(text), std::nullopt, ShelfSourceState::verified, std::nullopt);
}

}  // namespace trovane::testing
