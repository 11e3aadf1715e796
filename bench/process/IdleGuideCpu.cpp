// CPU time of the real program when nobody touches it, with the feature guide open (a new user's
// first launch) and with it closed (a later launch): the program's CPU time (all threads) and
// context switches over a few idle seconds after it is ready, each in its own normal launch.
// Then the guide's page 0 as a user without global input sees it (a session that says it is a
// Wayland one): the permission walkthrough in place of the shake. Then pages 1 to 3 each on its
// own, in QA runs that open the guide at that page, beside a QA run without the guide. Each idle
// stretch covers at least one whole loop of what the page plays.

#include "bench/support/ProcessCpuTime.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace trovane::e2e {
namespace {

constexpr std::chrono::seconds idleTime{6};

struct Launch {
  bool guideOpen = false;
  bool qa = false;
  // A session without global input: page 0 plays the permission walkthrough.
  bool withoutGlobalInput = false;
  // The page a QA run opens the guide at.
  int page = 0;
  std::chrono::seconds idle = idleTime;
};

void IdleCpu(benchmark::State& state, Launch launch) {
  const bool guideOpen = launch.guideOpen;
  const auto idle = launch.idle;
  std::vector<std::string> arguments;
  if (launch.qa && guideOpen) arguments = {"--trovane-qa-new-user", "--trovane-qa-onboarding-step", std::to_string(launch.page)};
  std::map<std::string, std::optional<std::string>> environment{
      {"LANGUAGE", "en"}, {"LANG", "en_US.UTF-8"}, {"LC_ALL", std::nullopt}};
  if (launch.withoutGlobalInput) environment["XDG_SESSION_TYPE"] = "wayland";
  for (auto _ : state) {
    const ScenarioFolder folder;
    const XvfbSession x({folder.path()});
    TrovaneProgram trovane(folder, {.display = x.display(),
                                    .openShelf = false,
                                    .snapshots = false,
                                    .extraArguments = arguments,
                                    .qa = launch.qa,
                                    .environment = environment,
                                    .newUser = guideOpen && !launch.qa});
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
    std::this_thread::sleep_for(idle);
    const auto spent = bench::ProcessCpuTime::of(trovane.process().pid()) - before;
    const double seconds = std::chrono::duration<double>(idle).count();
    state.SetIterationTime(spent.seconds);
    state.counters["cpu_percent"] = spent.seconds / seconds * 100;
    state.counters["switches_per_s"] = static_cast<double>(spent.contextSwitches) / seconds;
  }
}

BENCHMARK_CAPTURE(IdleCpu, guide_closed, Launch{})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleCpu, guide_open, Launch{.guideOpen = true})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// The loops last 6 s (the shake), 12 s (the walkthrough) and 9.6 s (pages 1 to 3).
BENCHMARK_CAPTURE(IdleCpu, guide_open_walkthrough,
                  Launch{.guideOpen = true, .withoutGlobalInput = true, .idle = std::chrono::seconds(12)})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleCpu, qa_guide_closed, Launch{.qa = true, .idle = std::chrono::seconds(10)})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleCpu, qa_page_1, Launch{.guideOpen = true, .qa = true, .page = 1, .idle = std::chrono::seconds(10)})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleCpu, qa_page_2, Launch{.guideOpen = true, .qa = true, .page = 2, .idle = std::chrono::seconds(10)})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleCpu, qa_page_3, Launch{.guideOpen = true, .qa = true, .page = 3, .idle = std::chrono::seconds(10)})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
