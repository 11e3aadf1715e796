// From the last pointer sample of a shake to the drag monitor's shake callback, through the real
// X server: XTest moves the pointer in a drag from a source helper, the monitor helper runs the
// program's monitor and stamps its "shake" line with the steady clock, which this process reads
// right after the server has taken the last move. Both watchers.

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

long long steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int occurrences(const std::string& output, const std::string& text) {
  int count = 0;
  for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++count;
  return count;
}

// The time stamp of the n-th "shake" line (counted from 0), or -1.
long long shakeStamp(const std::string& output, int n) {
  std::size_t at = 0;
  for (int i = 0; i <= n; ++i) {
    at = output.find("shake ", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return -1;
  }
  const std::size_t stamp = output.find(" at ", at);
  const std::size_t end = output.find('\n', at);
  if (stamp == std::string::npos || end == std::string::npos || stamp > end) return -1;
  return std::stoll(output.substr(stamp + 4, end - stamp - 4));
}

void LastSampleToShake(benchmark::State& state, bool record) {
  const ScenarioFolder folder;
  std::vector<std::string> arguments{"--report-drags", "--timestamps"};
  if (record) arguments.push_back("--record");
  MonitoredDragSource helpers(folder, arguments);
  if (!helpers.failure().empty()) {
    state.SkipWithError(helpers.failure().c_str());
    return;
  }
  ChildProcess& monitor = helpers.monitor();
  const ClientWindow* window = &helpers.window();
  XTestInput input(helpers.x().display());
  int shakes = 0;
  for (auto _ : state) {
    input.moveTo(window->centerX(), window->centerY());
    input.press(1);
    input.glideBy(12, 0, 4);
    // The end of each stroke: the shake follows one of them, the latest before its stamp.
    std::vector<long long> strokeEnds;
    int at = window->centerX() + 12;
    for (int stroke = 0; stroke < 8 && shakeStamp(monitor.standardOutput(), shakes) < 0; ++stroke) {
      const int to = window->centerX() + stroke + (stroke % 2 == 0 ? -43 : 0);
      // Read by the monitor before the next stroke: a new line at the stroke's end (an earlier
      // stroke may have passed the same spot).
      const std::string endLine = "dragged " + std::to_string(to) + " ";
      const int endsBefore = occurrences(monitor.standardOutput(), endLine);
      // Steps of a few pixels, below the pointer acceleration threshold; the last is the sample.
      input.glideBy(to - at, 0, 4);
      strokeEnds.push_back(steadyNanoseconds());
      at = to;
      waitUntil(programDeadline, [&] { return occurrences(monitor.standardOutput(), endLine) > endsBefore; });
    }
    const bool seen = waitUntil(programDeadline, [&] { return shakeStamp(monitor.standardOutput(), shakes) >= 0; });
    input.release(1);
    if (!seen) {
      state.SkipWithError("no shake was reported");
      break;
    }
    const long long stamp = shakeStamp(monitor.standardOutput(), shakes++);
    long long lastSample = strokeEnds.front();
    for (const long long end : strokeEnds) {
      if (end <= stamp) lastSample = end;
    }
    state.SetIterationTime(double(stamp - lastSample) / 1e9);
    monitor.waitForOutput("ended", programDeadline);
  }
}

BENCHMARK_CAPTURE(LastSampleToShake, xinput, false)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LastSampleToShake, record, true)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace trovane::e2e
