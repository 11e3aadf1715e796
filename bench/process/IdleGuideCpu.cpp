// CPU time of the real program when nobody touches it, with the feature guide open (a new user's
// first launch) and with it closed (a later launch): the program's CPU time (all threads) and
// context switches over a few idle seconds after it is ready, each in its own normal launch.

#include "bench/support/ProcessCpuTime.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <thread>

namespace trovane::e2e {
namespace {

constexpr std::chrono::seconds idleTime{4};

void IdleCpu(benchmark::State& state, bool guideOpen) {
  for (auto _ : state) {
    const ScenarioFolder folder;
    const XvfbSession x({folder.path()});
    TrovaneProgram trovane(folder, {.display = x.display(),
                                    .qa = false,
                                    .environment = {{"LANGUAGE", "en"}, {"LANG", "en_US.UTF-8"}, {"LC_ALL", std::nullopt}},
                                    .newUser = guideOpen});
    if (!trovane.waitForReady()) {
      state.SkipWithError(("the program did not start: " + trovane.process().standardError()).c_str());
      return;
    }
    if (guideOpen && !WindowTree(x.display()).waitForViewableTitle("How to Use Trovane")) {
      state.SkipWithError("the guide did not open");
      return;
    }
    // Past the launch's own work; the measured stretch is the idle time that follows. This is
    // what is measured, not a wait for a condition.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto before = bench::ProcessCpuTime::of(trovane.process().pid());
    std::this_thread::sleep_for(idleTime);
    const auto spent = bench::ProcessCpuTime::of(trovane.process().pid()) - before;
    const double seconds = std::chrono::duration<double>(idleTime).count();
    state.SetIterationTime(spent.seconds);
    state.counters["cpu_percent"] = spent.seconds / seconds * 100;
    state.counters["switches_per_s"] = static_cast<double>(spent.contextSwitches) / seconds;
  }
}

BENCHMARK_CAPTURE(IdleCpu, guide_closed, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleCpu, guide_open, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
