// trovane-test-state-save-loop: the program's own shelf state file store in a process of its own,
// so that a scenario can kill it in the middle of a save and look at what the disk kept.
//
//   trovane-test-state-save-loop save <state file>
//       Saves forever, each time a shelf of 0 to 20 text entries and a clipboard of 0 to 20 items
//       (the shelf grows, then empties again), printing "saved <n>" once each save is on disk.
//       Every entry of save n reads "entry <i> of save <n>", so a torn file would show.
//   trovane-test-state-save-loop restore <state file> [then-save]
//       Restores, prints "entries <count> clipboard <count>" and each failure text as
//       "failure: <text>"; with "then-save", saves one entry afterwards and prints "saved".
#include "app/shelf/ShelfFileStateStore.h"
#include "core/model/FileProbe.h"
#include "platform/PasteboardType.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeLogger.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace trovane;

PasteboardSnapshot text(const std::string& value) {
  return PasteboardSnapshot({{{{std::string(PasteboardType::string), PasteboardValue::string(value)}}}});
}

// Large enough that a write takes a while: a kill lands in the middle of many of them.
std::string padded(const std::string& label) { return label + " " + std::string(40000, 'x'); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s save|restore <state file> [then-save]\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const FakeEnvironment environment;
  const PosixBookmarks bookmarks(environment, PosixFileSystem::shared());
  const FileProbe probe(PosixFileSystem::shared());
  FakeLogger logger;
  ShelfFileStateStore store(std::filesystem::path(argv[2]), probe, bookmarks, logger);
  store.onPersistenceFailure = [](const std::string& message) {
    std::printf("failure: %s\n", message.c_str());
    std::fflush(stdout);
  };
  if (mode == "restore") {
    const auto restored = store.restore();
    std::printf("entries %zu clipboard %zu\n", restored.entries.size(), restored.clipboardItems.size());
    for (const auto& entry : restored.entries) std::printf("title %s\n", entry.snapshot.displayTitle().substr(0, 40).c_str());
    if (argc > 3 && std::string(argv[3]) == "then-save") {
      store.save({ShelfEntry(Uuid::random(), text("after restore"), std::nullopt, ShelfSourceState::verified, std::nullopt)}, {});
      store.waitForPendingSaves();
      QCoreApplication::processEvents();
      std::printf("saved\n");
    }
    std::fflush(stdout);
    return 0;
  }
  for (long n = 1;; ++n) {
    const long count = n % 41 <= 20 ? n % 41 : 40 - n % 41;
    std::vector<ShelfEntry> entries;
    std::vector<ClipboardHistory::Item> clipboard;
    for (long i = 0; i < count; ++i) {
      const std::string label = "entry " + std::to_string(i) + " of save " + std::to_string(n);
      entries.emplace_back(Uuid::random(), text(padded(label)), std::nullopt, ShelfSourceState::verified, std::nullopt);
      clipboard.push_back({Uuid::random(), text(padded("clip " + std::to_string(i) + " of save " + std::to_string(n)))});
    }
    store.save(entries, clipboard);
    store.waitForPendingSaves();
    QCoreApplication::processEvents();
    std::printf("saved %ld\n", n);
    std::fflush(stdout);
  }
}
