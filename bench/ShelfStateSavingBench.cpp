// Saving the largest state the rules allow (20 shelf entries whose scraps are at the archive's
// 1,000,000-byte limit, and 20 clipboard items) through the state file store, as the shelf does
// on every change: how long the GUI thread is held by one change (it must return within a frame,
// 16 ms), and how long until the file is on disk (fsync and rename included); and the save a
// copy causes, after a small or a large capture, against a save right after another save.
#include "app/shelf/ShelfFileStateStore.h"
#include "core/model/ShelfScrapArchive.h"
#include "platform/PasteboardType.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeLogger.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/ProcessHeap.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace trovane {
namespace {

// As the program sets the heap up, before anything else runs.
[[maybe_unused]] const bool heapConfigured = ProcessHeap::keepLargeBlocksForReuse();

std::string textOfSize(std::size_t size, char seed) {
  std::string text;
  text.reserve(size);
  static constexpr std::string_view words[] = {"Shelf ", "선반 ", "\"quoted\" ", "line\n", "tab\t"};
  std::size_t i = static_cast<unsigned char>(seed);
  while (text.size() + 16 < size) text.append(words[i++ % std::size(words)]);
  text.append(size - text.size(), seed);
  return text;
}

struct LargestState {
  std::vector<ShelfEntry> entries;
  std::vector<ClipboardHistory::Item> clips;
};

const LargestState& largestState() {
  static const LargestState state = [] {
    LargestState made;
    constexpr std::size_t limit = ShelfScrapArchive::maximumArchivedBytes;
    for (int i = 0; i < 20; ++i) {
      PasteboardSnapshot text({{{{std::string(PasteboardType::string),
                                  PasteboardValue::string(textOfSize(limit, static_cast<char>('a' + i)))}}}});
      made.entries.emplace_back(Uuid::random(), std::move(text), std::nullopt, ShelfSourceState::verified, std::nullopt);
      PasteboardSnapshot clip({{{{std::string(PasteboardType::string),
                                  PasteboardValue::string(textOfSize(limit, static_cast<char>('A' + i)))}}}});
      made.clips.push_back({Uuid::random(), std::move(clip)});
    }
    return made;
  }();
  return state;
}

class StateFolder {
 public:
  StateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern;
  }
  ~StateFolder() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path path() const { return std::filesystem::path(folder_) / "Trovane Dev" / "shelf-files.json"; }

 private:
  std::string folder_;
};

// A file store over a fresh folder, as the program makes it.
struct StoreUnderTest {
  const StateFolder folder;
  const FakeEnvironment environment;
  const PosixBookmarks bookmarks{environment, PosixFileSystem::shared()};
  const FileProbe probe{PosixFileSystem::shared()};
  FakeLogger logger;
  ShelfFileStateStore store{folder.path(), probe, bookmarks, logger};
};

using Clock = std::chrono::steady_clock;
double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// One change after another, each waited for: the GUI thread's share and the time to disk.
void SaveOneChange(benchmark::State& state) {
  const auto& largest = largestState();
  StoreUnderTest subject;
  ShelfFileStateStore& store = subject.store;
  double blocked = 0;
  double worstBlocked = 0;
  double durable = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    store.save(largest.entries, largest.clips);
    const auto returned = Clock::now();
    store.waitForPendingSaves();
    const auto done = Clock::now();
    blocked += milliseconds(returned - start);
    worstBlocked = std::max(worstBlocked, milliseconds(returned - start));
    durable += milliseconds(done - start);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["gui_blocked_ms"] = blocked / runs;
  state.counters["gui_blocked_worst_ms"] = worstBlocked;
  state.counters["until_durable_ms"] = durable / runs;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(subject.folder.path())) / 1e6;
  if (!subject.logger.lines().empty()) state.SkipWithError(subject.logger.lines().front().text.c_str());
}
BENCHMARK(SaveOneChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A burst of 20 changes (a drop of many files, one save per stored file): the GUI thread's
// total share, and the time until the last document is on disk; superseded saves are dropped.
void SaveABurstOfChanges(benchmark::State& state) {
  const auto& largest = largestState();
  StoreUnderTest subject;
  ShelfFileStateStore& store = subject.store;
  double blocked = 0;
  double durable = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (std::size_t count = 1; count <= largest.entries.size(); ++count) {
      const std::vector<ShelfEntry> shelf(largest.entries.begin(), largest.entries.begin() + static_cast<long>(count));
      store.save(shelf, largest.clips);
    }
    const auto returned = Clock::now();
    store.waitForPendingSaves();
    blocked += milliseconds(returned - start);
    durable += milliseconds(Clock::now() - start);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["gui_blocked_per_change_ms"] = blocked / runs / static_cast<double>(largest.entries.size());
  state.counters["until_last_durable_ms"] = durable / runs;
}
BENCHMARK(SaveABurstOfChanges)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

rusage usage() {
  rusage now{};
  ::getrusage(RUSAGE_SELF, &now);
  return now;
}

double cpuMilliseconds(const rusage& usage) {
  const auto ms = [](const timeval& time) { return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// What the clipboard reader's thread leaves behind when it hands a capture on: the owner's
// values read in pieces and freed again (half as one block, half as many small ones, as a copied
// list's items are), then its word to the heap.
void captureAndRelease(std::size_t bytes, bool returnAtOnce) {
  if (bytes == 0) return;
  {
    std::string block(bytes / 2, 'v');
    std::vector<std::string> items;
    items.reserve(bytes / 2 / 96);
    for (std::size_t made = 0; made < bytes / 2; made += 96) items.emplace_back(96, 'i');
    benchmark::DoNotOptimize(block.data());
    benchmark::DoNotOptimize(items.data());
  }
  // How the reader handed memory back before: at once, after every capture.
  if (returnAtOnce) {
    ProcessHeap::returnFreeMemory();
  } else {
    ProcessHeap::noteRelease(bytes);
  }
}

// The save each copy causes, right after the copy (argument 0: the capture's bytes, none for a
// save right after a save; argument 1: the heap handed back at once after the capture, as the
// reader used to). Timed from the save's request until the store is idle again, anything it
// hands back after the save included.
void SaveRightAfterACapture(benchmark::State& state) {
  const auto& largest = largestState();
  StoreUnderTest subject;
  ShelfFileStateStore& store = subject.store;
  const auto captured = static_cast<std::size_t>(state.range(0)) << 10;
  const bool returnAtOnce = state.range(1) != 0;
  store.save(largest.entries, largest.clips);
  store.waitForPendingSaves();
  double saving = 0;
  double worst = 0;
  double faults = 0;
  double cpu = 0;
  for (auto _ : state) {
    captureAndRelease(captured, returnAtOnce);
    const auto before = usage();
    const auto start = Clock::now();
    store.saveClipboardItems(largest.clips);
    store.waitForPendingSaves();
    const double took = milliseconds(Clock::now() - start);
    const auto after = usage();
    saving += took;
    worst = std::max(worst, took);
    faults += static_cast<double>(after.ru_minflt - before.ru_minflt);
    cpu += cpuMilliseconds(after) - cpuMilliseconds(before);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["save_ms"] = saving / runs;
  state.counters["save_worst_ms"] = worst;
  // The disk's share varies from run to run; these two do not: the pages the save faulted in
  // again, and the processor time it took (every thread).
  state.counters["save_page_faults"] = faults / runs;
  state.counters["save_cpu_ms"] = cpu / runs;
}
BENCHMARK(SaveRightAfterACapture)
    ->ArgNames({"capture_KiB", "returned_at_once"})
    ->Args({0, 0})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Args({16384, 0})
    ->Args({16384, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
}  // namespace trovane
