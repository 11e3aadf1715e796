// What one look at a promised drop's folder costs on the GUI thread, where the landing looks
// every 0.35 s until what the sender wrote has settled: a few files, and an extracted folder as
// large as a look reads (everything past PromisedDropFolder::maximumLookedAtItems is left out).
#include "app/capture/PromisedDropFolder.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using trovane::PromisedDropFolder;

// A drop folder holding `files` files directly and a folder "album" with `nested` files spread
// over ten sub-folders.
struct DropFolder {
  DropFolder(int files, int nested) {
    std::string pattern = (fs::temp_directory_path() / "trovane-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    for (int i = 0; i < files; ++i) std::ofstream(root / ("member-" + std::to_string(i) + ".txt")) << i;
    for (int i = 0; i < nested; ++i) {
      const fs::path folder = root / "album" / ("disc-" + std::to_string(i % 10));
      fs::create_directories(folder);
      std::ofstream(folder / ("track-" + std::to_string(i) + ".flac")) << i;
    }
  }
  ~DropFolder() { fs::remove_all(root); }
  fs::path root;
};

void LookAtAFewMembers(benchmark::State& state) {
  const DropFolder drop(static_cast<int>(state.range(0)), 0);
  for (auto _ : state) benchmark::DoNotOptimize(PromisedDropFolder::arrivals(drop.root));
}
BENCHMARK(LookAtAFewMembers)->Arg(1)->Arg(3)->Arg(30)->Unit(benchmark::kMicrosecond);

void LookAtAnExtractedFolder(benchmark::State& state) {
  const DropFolder drop(0, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PromisedDropFolder::arrivals(drop.root));
}
BENCHMARK(LookAtAnExtractedFolder)
    ->Arg(1'000)
    ->Arg(static_cast<int>(PromisedDropFolder::maximumLookedAtItems))
    ->Arg(5'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
