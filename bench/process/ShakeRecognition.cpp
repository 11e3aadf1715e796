// How many shakes at a hand's pace the drag monitor recognises, with its GUI thread idle and with
// it held away from its event loop for 50 to 100 ms at a time, through both watchers. XTest
// shakes a drag from a source helper ten times: five sideways strokes of 60 pixels, 4 pixels
// every 8 ms (about 120 ms a stroke); the monitor helper runs the program's monitor. The counters
// are the shakes recognised ("recognised") of those tried ("tried").

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/MonitoredDragSource.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

constexpr int shakesPerRun = 10;

void RecognisedShakes(benchmark::State& state, bool record, bool busy) {
  const ScenarioFolder folder;
  std::vector<std::string> arguments{"--report-drags"};
  if (record) arguments.push_back("--record");
  if (busy) arguments.insert(arguments.end(), {"--hold-gui-thread", "50-100"});
  MonitoredDragSource helpers(folder, arguments);
  if (!helpers.failure().empty()) {
    state.SkipWithError(helpers.failure().c_str());
    return;
  }
  ChildProcess& monitor = helpers.monitor();
  ChildProcess& source = helpers.source();
  const ClientWindow* window = &helpers.window();
  XTestInput input(helpers.x().display());
  int tried = 0;
  for (auto _ : state) {
    for (int i = 0; i < shakesPerRun; ++i) {
      input.moveTo(window->centerX() + 30, window->centerY());
      input.press(1);
      input.glideBy(12, 0, 4);
      ++tried;
      if (!waitUntil(programDeadline, [&] { return occurrences(source.standardOutput(), "dragging") == std::size_t(tried); })) {
        state.SkipWithError("no drag began");
        return;
      }
      input.shakeSideways(5, 60, std::chrono::milliseconds(8));
      input.release(1);
      if (!waitUntil(programDeadline, [&] { return occurrences(monitor.standardOutput(), "up\n") == std::size_t(tried); })) {
        state.SkipWithError("the release was not seen");
        return;
      }
    }
  }
  waitUntil(programDeadline, [&] {
    return occurrences(monitor.standardOutput(), "ended") == occurrences(monitor.standardOutput(), "shake ");
  });
  state.counters["tried"] = double(tried);
  state.counters["recognised"] = double(occurrences(monitor.standardOutput(), "shake "));
}

BENCHMARK_CAPTURE(RecognisedShakes, xinput_idle, false, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecognisedShakes, xinput_busy, false, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecognisedShakes, record_idle, true, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecognisedShakes, record_busy, true, true)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
