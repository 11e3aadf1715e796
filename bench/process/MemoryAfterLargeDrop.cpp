// How much larger the real program stays after another program drops 10,000 files on its shelf
// (which keeps 20 of them and counts the rest), beside a drop of the 20 files it keeps: its
// resident memory just before the drag and once the drop is handled and the program has been idle
// for a second. QA mode, the shelf open.

#include "bench/support/ResidentMemory.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/DragOnto.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace trovane::e2e {
namespace {

using bench::residentKibibytes;

void MemoryAfterDrop(benchmark::State& state, int droppedFiles) {
  for (auto _ : state) {
    const ScenarioFolder folder;
    const XvfbSession x({folder.path()});
    std::vector<std::string> arguments{BuiltPrograms::helper("drag-source").string(), "--geometry", "1000,560,240,200"};
    for (int index = 0; index < droppedFiles; ++index) {
      const auto file = folder.write("files/file-" + std::to_string(index) + ".txt", "");
      arguments.push_back("--url");
      arguments.push_back("file://" + file.string());
    }
    XTestInput(x.display()).moveTo(300, 200);
    TrovaneProgram trovane(folder, {.display = x.display(), .openShelf = true, .snapshots = false});
    const WindowTree windows(x.display());
    const auto shelf = trovane.waitForReady() ? windows.waitForSettledClass("Trovane") : std::nullopt;
    ChildProcess source({arguments, {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}}, folder / "source.out",
                         folder / "source.err"});
    const auto from = source.waitForOutput("ready", programDeadline)
                          ? windows.waitForViewableTitle("trovane-test-drag-source")
                          : std::nullopt;
    if (!shelf || !from) {
      state.SkipWithError(("the program or the drag source did not start: " + trovane.process().standardError() +
                           source.standardError()).c_str());
      return;
    }
    // Settled after launch: what a second of idling leaves is the figure before.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double before = residentKibibytes(trovane.process().pid());
    const double anonymousBefore = bench::anonymousResidentKibibytes(trovane.process().pid());
    XTestInput input(x.display());
    dragOnto(input, *from, *shelf);
    const bool accepted = source.waitForOutput("accepted copy", programDeadline);
    input.release(1);
    if (!accepted || !source.waitForOutput("finished copy", programDeadline) ||
        !trovane.process().waitForErrorOutput("Stored 20 shelf row(s)", programDeadline)) {
      state.SkipWithError(("the drop was not taken: " + source.standardOutput() + trovane.process().standardError()).c_str());
      return;
    }
    // The drop handled, a second of idling: what the program still holds is the figure after.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double after = residentKibibytes(trovane.process().pid());
    const double anonymousAfter = bench::anonymousResidentKibibytes(trovane.process().pid());
    state.SetIterationTime(1);
    state.counters["rss_before_KiB"] = before;
    state.counters["rss_after_KiB"] = after;
    state.counters["rss_growth_KiB"] = after - before;
    // Of the growth, the anonymous memory (the heap above all) rather than pages of files (code and
    // fonts used for the first time).
    state.counters["anon_growth_KiB"] = anonymousAfter - anonymousBefore;
  }
}

// Twenty files fill the shelf exactly: what the kept rows themselves cost, beside the large drop.
BENCHMARK_CAPTURE(MemoryAfterDrop, files_20, 20)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MemoryAfterDrop, files_10000, 10'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
