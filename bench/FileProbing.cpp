// What probing a shelf file and resolving a bookmark cost on the GUI thread, where both run:
// a probe of a file in place, and a bookmark whose file is gone, which searches until its
// whole entry budget is spent.
#include "core/model/FileProbe.h"
#include "core/model/FileReference.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace trovane;

// A throwaway directory tree on the real disk, built before the timed loop and deleted with
// everything in it when the benchmark function returns.
struct Home {
  explicit Home(int files) {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string.
    std::string pattern = (fs::temp_directory_path() / "trovane-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    for (int i = 0; i < files; ++i) {
      // Spreads the files over at most 100 folders: file 250 goes into folder-50, and 1000 files
      // make 10 per folder, 30000 make 300.
      const fs::path folder = root / "home/Documents" / ("folder-" + std::to_string(i % 100));
      fs::create_directories(folder);
      std::ofstream(folder / ("file-" + std::to_string(i) + ".txt")) << i;
    }
  }
  ~Home() { fs::remove_all(root); }
  fs::path root;
};

void ProbeFileInPlace(benchmark::State& state) {
  const Home home(1);
  const FakeEnvironment environment({{"HOME", (home.root / "home").string()}});
  const PosixBookmarks bookmarks(environment, PosixFileSystem::shared());
  // The path is the one file that Home(1) writes, number 0; capturing it here keeps that cost out
  // of the timing.
  const auto reference = FileReference::capturing(*Url::fileUrl((home.root / "home/Documents/folder-0/file-0.txt").string()),
                                                  PosixFileSystem::shared(), bookmarks);
  const FileProbe probe(PosixFileSystem::shared());
  for (auto _ : state) benchmark::DoNotOptimize(probe.probeOriginalLocation(reference));
}
BENCHMARK(ProbeFileInPlace);

void ResolveBookmarkOfMissingFile(benchmark::State& state) {
  const Home home(static_cast<int>(state.range(0)));
  const FakeEnvironment environment({{"HOME", (home.root / "home").string()}});
  const PosixBookmarks bookmarks(environment, PosixFileSystem::shared());
  const fs::path gone = home.root / "home/Documents/gone.txt";
  // The stream creates no folders, so Documents exists only because Home wrote at least one file.
  // This file is there while its bookmark is made and removed before the loop.
  std::ofstream(gone) << "gone";
  const auto data = bookmarks.bookmarkData(*Url::fileUrl(gone.string()));
  fs::remove(gone);
  for (auto _ : state) benchmark::DoNotOptimize(bookmarks.resolve(*data));
  // Counts the files Home wrote, without the folders that hold them.
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(ResolveBookmarkOfMissingFile)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
