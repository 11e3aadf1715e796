// How long the real program's GUI thread goes without turning while a file manager's drag of
// many files (only `text/uri-list` offered, as Thunar, Caja and PCManFM do; the xcb drag source
// with --files) hovers over its open shelf, or over its icon in an XEmbed tray, and goes back
// without a drop. The program's heartbeat (TROVANE_GUI_HEARTBEAT=1) logs the longest gap between
// its 5 ms beats once a second; each case reports the longest gap logged from the start of the
// drag until it has ended and two more seconds of beats have passed ("longest_gap_ms"), and how
// often the source was asked for its list meanwhile ("list_requests"; none is the goal). QA mode.

#include "bench/support/HeartbeatProgramUnderDrag.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/DragOnto.h"
#include "tests/e2e/support/GuiHeartbeatLog.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

using Target = bench::DragTarget;

std::size_t listRequests(const fs::path& log) {
  std::ifstream in(log);
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);) count += line.starts_with("text/uri-list ");
  return count;
}

void HoverGuiGap(benchmark::State& state, Target target, int draggedFiles) {
  for (auto _ : state) {
    const ScenarioFolder folder;
    bench::HeartbeatProgramUnderDrag program(folder, target);
    auto& x = program.x;
    auto& trovane = *program.trovane;
    const auto& windows = program.windows;
    const auto& onto = program.onto;
    const fs::path requests = folder.path() / "requests.log";
    ChildProcess source({{BuiltPrograms::helper("xcb-drag-source").string(), "--geometry", "1000,560,240,200", "--files",
                          std::to_string(draggedFiles), "--file-folder", folder.folder("files").string(),
                          "--request-log", requests.string()},
                         {{"DISPLAY", x.display()}},
                         folder / "source.out",
                         folder / "source.err"});
    const auto from = source.waitForOutput("ready", programDeadline)
                          ? windows.waitForViewableTitle("trovane-test-xcb-drag-source")
                          : std::nullopt;
    const auto log = [&] { return trovane.process().standardError(); };
    if (!onto || !from || !waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), 0) > 0; })) {
      state.SkipWithError(("the program or the drag source did not start: " + log() + source.standardError()).c_str());
      return;
    }
    const std::size_t start = log().size();
    const auto started = std::chrono::steady_clock::now();
    XTestInput input(x.display());
    dragOnto(input, *from, *onto);
    const bool accepted = hoverUntil(input, [&] { return source.standardOutput().find("accepted copy") != std::string::npos; });
    // Two seconds of hovering, the pointer moving a little as a hand's does.
    const auto hovering = std::chrono::steady_clock::now();
    for (int step = 0; std::chrono::steady_clock::now() - hovering < std::chrono::seconds(2); ++step) {
      input.moveBy(step % 2 == 0 ? 2 : -2, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto [overX, overY] = input.pointer();
    input.glideBy(from->centerX() - overX, from->centerY() - overY, 20);
    input.release(1);
    const bool ended = source.waitForOutput("finished ignore", programDeadline);
    const std::size_t after = log().size();
    const bool beats = waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), after) >= 2; });
    if (!accepted || !ended || !beats) {
      state.SkipWithError(("the drag was not taken or did not end: " + source.standardOutput() + log().substr(start)).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    state.counters["longest_gap_ms"] = longestGapMilliseconds(log(), start);
    state.counters["list_requests"] = static_cast<double>(listRequests(requests));
  }
}

BENCHMARK_CAPTURE(HoverGuiGap, shelf_files_100000, Target::shelf, 100'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HoverGuiGap, shelf_files_1000000, Target::shelf, 1'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HoverGuiGap, tray_icon_files_100000, Target::trayIcon, 100'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HoverGuiGap, tray_icon_files_1000000, Target::trayIcon, 1'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
