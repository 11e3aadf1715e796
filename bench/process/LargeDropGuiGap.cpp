// How long the real program's GUI thread goes without turning while another program drops many
// files on its open shelf, or on its icon in an XEmbed tray (the shelf keeps 20 of them either way
// and counts the rest), and whether the drop lands when the user lets go as soon as the source has
// heard the target take the drag: the shortest hover that drops at all, since a source let go
// before it heard that cancels the drag and the target sees no drop. The program's heartbeat (TROVANE_GUI_HEARTBEAT=1) logs the longest gap between its 5 ms beats once a second;
// each case reports the longest gap logged from the start of the drag until the drop is stored
// and two more seconds of beats have passed ("longest_gap_ms"), and "landed" (1 when the source
// finished with a copy and 20 rows were stored, else 0). QA mode.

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

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

// `count` empty files in `folder`, and a list of their URLs, one per line.
fs::path writeFiles(const fs::path& folder, int count) {
  fs::create_directories(folder / "files");
  const fs::path list = folder / "urls.txt";
  std::ofstream out(list, std::ios::binary);
  for (int index = 0; index < count; ++index) {
    const fs::path file = folder / "files" / ("file-" + std::to_string(index) + ".txt");
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor >= 0) ::close(descriptor);
    out << "file://" << file.string() << "\n";
  }
  return list;
}

using Target = bench::DragTarget;

void DropGuiGap(benchmark::State& state, Target target, int droppedFiles) {
  for (auto _ : state) {
    const ScenarioFolder folder;
    const fs::path list = writeFiles(folder.path(), droppedFiles);
    bench::HeartbeatProgramUnderDrag program(folder, target);
    auto& x = program.x;
    auto& trovane = *program.trovane;
    const auto& windows = program.windows;
    const auto& onto = program.onto;
    ChildProcess source({{BuiltPrograms::helper("drag-source").string(), "--geometry", "1000,560,240,200", "--url-file",
                          list.string()},
                         {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                         folder / "source.out",
                         folder / "source.err"});
    const auto from = source.waitForOutput("ready", programDeadline)
                          ? windows.waitForViewableTitle("trovane-test-drag-source")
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
    // A short hover, as a user who drops without waiting: let go the moment the source hears the
    // target take the drag, the pointer nudged meanwhile (a source sends its next position only when
    // the last was answered and the pointer moves).
    const bool accepted = hoverUntil(input, [&] { return source.standardOutput().find("accepted copy") != std::string::npos; });
    input.release(1);
    const bool finished = source.waitForOutput("finished", std::chrono::seconds(60));
    const bool copied = source.standardOutput().find("finished copy") != std::string::npos;
    const bool stored = copied && trovane.process().waitForErrorOutput("Stored 20 shelf row(s)", std::chrono::seconds(60));
    const std::size_t after = log().size();
    const bool beats = waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), after) >= 2; });
    if (!accepted || !finished || !beats) {
      state.SkipWithError(("the drag did not end: " + source.standardOutput() + log().substr(start)).c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    state.counters["longest_gap_ms"] = longestGapMilliseconds(log(), start);
    state.counters["landed"] = stored ? 1 : 0;
  }
}

BENCHMARK_CAPTURE(DropGuiGap, files_1000, Target::shelf, 1'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DropGuiGap, files_10000, Target::shelf, 10'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DropGuiGap, files_100000, Target::shelf, 100'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DropGuiGap, tray_icon_files_100000, Target::trayIcon, 100'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
