#pragma once

// Shelf contents for the shelf view's tests: files in a fake file system, text and image scraps.

#include "core/model/PasteboardSnapshot.h"
#include "foundation/Url.h"
#include "platform/PasteboardType.h"
#include "platform/fake/FakeBookmarks.h"
#include "platform/fake/FakeFileSystem.h"
#include "tests/core/model/ShelfFixtures.h"

#include <string>
#include <vector>

namespace trovane::testing {

// An image scrap: not kept by the state file, so it carries the restart-loss hint.
inline PasteboardSnapshot imageSnapshot() {
  return PasteboardSnapshot({PasteboardSnapshot::Item{
      {PasteboardSnapshot::Representation{std::string(PasteboardType::png), PasteboardValue::data("\x89PNG")}}}});
}

// One drop of these paths: one item per file.
inline PasteboardSnapshot filesSnapshot(const std::vector<std::string>& paths) {
  PasteboardSnapshot snapshot;
  for (const auto& path : paths) {
    snapshot.items.push_back(PasteboardSnapshot::Item{{PasteboardSnapshot::Representation{
        std::string(PasteboardType::fileURL), PasteboardValue::string(Url::fileUrl(path)->absoluteString())}}});
  }
  return snapshot;
}

// A fake file system with its bookmarks.
struct FakeDisk {
  FakeFileSystem fileSystem;
  FakeBookmarks bookmarks{fileSystem};

  // Files /shelf/<name> for each name, made now; their paths in order.
  std::vector<std::string> files(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const auto& name : names) {
      paths.push_back("/shelf/" + name);
      fileSystem.createFile(paths.back(), 10);
    }
    return paths;
  }
};

}  // namespace trovane::testing
