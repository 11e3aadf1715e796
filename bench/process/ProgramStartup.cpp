// The real trovane program as a whole process, in QA mode under its own Xvfb: how long from
// starting it to its ready line, and how much memory it keeps resident when ready and once idle.

#include "bench/support/ResidentMemory.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace trovane::e2e {
namespace {

using bench::residentKibibytes;

void StartToReady(benchmark::State& state, bool openShelf) {
  const ScenarioFolder folder;
  const XvfbSession x({folder.path()});
  double residentWhenReady = 0;
  double residentWhenIdle = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TrovaneProgram trovane(folder, {x.display(), openShelf, false, {}});
    if (!trovane.waitForReady()) {
      state.SkipWithError("the program did not become ready");
      break;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    residentWhenReady += residentKibibytes(trovane.process().pid());
    if (openShelf) WindowTree(x.display()).waitForViewableClass("Trovane");
    // Idle: a second with nothing to do.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    residentWhenIdle += residentKibibytes(trovane.process().pid());
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["rss_ready_KiB"] = runs > 0 ? residentWhenReady / runs : 0;
  state.counters["rss_idle_KiB"] = runs > 0 ? residentWhenIdle / runs : 0;
}

BENCHMARK_CAPTURE(StartToReady, qa_no_window, false)
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToReady, qa_open_shelf, true)
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
