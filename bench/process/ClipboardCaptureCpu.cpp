// CPU time the real program spends per clipboard capture: another program copies a new text again
// and again while the shelf stays hidden, and the program's CPU time (all threads) over the
// captures is divided by their number. The program runs as a normal launch (QA launches capture
// nothing). TROVANE_BENCH_CAPTURES sets how many captures (default 24; the clipboard is polled
// twice a second, so each costs about half a second of wall time).

#include "bench/support/ProcessCpuTime.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace trovane::e2e {
namespace {

// Recorded beside this program under Xvfb on one machine (milliseconds of CPU per capture).
constexpr double parcellitePerCaptureMilliseconds = 4.2;

// Whether the program's state file (in "Trovane" or "Trovane Dev") holds `text` yet.
bool stateFileHolds(const std::filesystem::path& home, const std::string& text) {
  std::error_code error;
  for (const auto& data : std::filesystem::directory_iterator(home / ".local/share", error)) {
    if (!data.path().filename().string().starts_with("Trovane")) continue;
    std::ifstream file(data.path() / "shelf-files.json");
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (content.find(text) != std::string::npos) return true;
  }
  return false;
}

int captureCount() {
  const char* configured = std::getenv("TROVANE_BENCH_CAPTURES");
  const int count = configured ? std::atoi(configured) : 0;
  return count > 0 ? count : 24;
}

void CpuPerCapture(benchmark::State& state) {
  const ScenarioFolder folder;
  const XvfbSession x({folder.path()});
  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false});
  if (!trovane.waitForReady() || !trovane.process().waitForErrorOutput("Clipboard watcher started", programDeadline)) {
    state.SkipWithError(("the program did not start watching the clipboard: " + trovane.process().standardError()).c_str());
    return;
  }
  const int captures = captureCount();
  int made = 0;
  // The previous owner quits once the next one takes the clipboard.
  std::unique_ptr<ChildProcess> owner;
  for (auto _ : state) {
    const auto before = bench::ProcessCpuTime::of(trovane.process().pid());
    for (int capture = 0; capture < captures; ++capture, ++made) {
      const std::string name = "owner" + std::to_string(made);
      auto next = std::make_unique<ChildProcess>(ChildProcess::Launch{
          {BuiltPrograms::helper("clipboard-owner").string(), "--text", "UTF8_STRING",
           "captured text number " + std::to_string(made)},
          {{"DISPLAY", x.display()}},
          folder / (name + ".out"),
          folder / (name + ".err")});
      // Read by the program: it asked for the text itself, not only for the list of targets.
      if (!next->waitForOutput("sent UTF8_STRING", programDeadline)) {
        state.SkipWithError(("the program did not read capture " + std::to_string(made) + ": " + next->standardError()).c_str());
        return;
      }
      owner = std::move(next);
    }
    // The last capture is counted once it is kept, as every earlier one was.
    if (!waitUntil(programDeadline, [&] { return stateFileHolds(trovane.home(), "captured text number " + std::to_string(made - 1)); })) {
      state.SkipWithError("the last capture never reached the state file");
      return;
    }
    const auto spent = bench::ProcessCpuTime::of(trovane.process().pid()) - before;
    state.SetIterationTime(spent.seconds / captures);
    state.counters["cpu_per_capture_ms"] = spent.seconds * 1000 / captures;
    state.counters["switches_per_capture"] = static_cast<double>(spent.contextSwitches) / captures;
  }
  state.counters["parcellite_recorded_ms"] = parcellitePerCaptureMilliseconds;
  state.counters["captures"] = captures;
}

BENCHMARK(CpuPerCapture)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
