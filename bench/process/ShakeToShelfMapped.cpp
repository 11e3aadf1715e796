// From the last pointer sample of a shake to the real program's shelf window being mapped,
// through the real X server: XTest drags from the xcb drag source and shakes sideways while this
// process watches the window tree (polled after each stroke is read, so a figure includes up to
// half a millisecond of polling). The program runs in QA mode with live input; after each summon the drag ends over the source,
// where nothing takes it, and the empty shelf hides itself again.

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/PointerQueryWatch.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

bool dragDataOwned(const XDisplayConnection& x) {
  std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(x.connection(), xcb_get_selection_owner(x.connection(), x.atom("XdndSelection")),
                                    nullptr),
      &std::free);
  return owner && owner->owner != XCB_WINDOW_NONE;
}

bool shelfViewable(const WindowTree& windows) {
  const auto shelf = windows.findByClass("Trovane");
  return shelf && shelf->viewable;
}

void LastSampleToShelfMapped(benchmark::State& state) {
  const ScenarioFolder folder;
  const XvfbSession x({folder.path()});
  TrovaneProgram trovane(folder, {.display = x.display(), .openShelf = false, .snapshots = false,
                                  .extraArguments = {"--trovane-qa-live-input"}});
  const WindowTree windows(x.display());
  if (!trovane.waitForReady()) {
    state.SkipWithError(("the program did not start: " + trovane.process().standardError()).c_str());
    return;
  }
  // Started once the program is up, as a user would start a drag later.
  ChildProcess source({{BuiltPrograms::helper("xcb-drag-source").string(), "--geometry", "300,300,400,200"},
                       {{"DISPLAY", x.display()}},
                       folder / "source.out",
                       folder / "source.err"});
  const bool sourceReady = source.waitForOutput("ready", programDeadline);
  const auto window = windows.waitForViewableClass("TrovaneTestXcbDragSource");
  if (!sourceReady || !window) {
    state.SkipWithError(("the drag source did not start: " + source.standardOutput() + source.standardError() +
                         (window ? "" : " (no window)")).c_str());
    return;
  }
  XTestInput input(x.display());
  PointerQueryWatch queries(x.display());
  for (auto _ : state) {
    input.moveTo(window->centerX(), window->centerY());
    input.press(1);
    input.glideBy(12, 0, 4);
    // A hand shakes a drag that has begun: the source has taken the drag data over.
    if (!waitUntil(programDeadline, [&] { return dragDataOwned(windows.connection()); })) {
      input.release(1);
      state.SkipWithError("the drag source began no drag");
      break;
    }
    // Strokes until the shelf maps, each read by the program at its end before the next one (as
    // a hand gives them over time, however loaded the machine is); the latest stroke end before
    // the map is the last sample.
    std::chrono::steady_clock::time_point lastSample{};
    std::chrono::steady_clock::time_point mapped{};
    int at = window->centerX() + 12;
    for (int stroke = 0; stroke < 8 && mapped == std::chrono::steady_clock::time_point{}; ++stroke) {
      const int to = window->centerX() + stroke + (stroke % 2 == 0 ? -43 : 0);
      queries.clear();
      input.glideBy(to - at, 0, 4);
      lastSample = std::chrono::steady_clock::now();
      at = to;
      if (!queries.waitForAnswerAt(at, window->centerY(), programDeadline)) break;
      // Until the next stroke would be due (about a pointer report's time), look for the shelf.
      const auto strokeDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
      while (std::chrono::steady_clock::now() < strokeDeadline) {
        if (shelfViewable(windows)) {
          mapped = std::chrono::steady_clock::now();
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    }
    if (mapped == std::chrono::steady_clock::time_point{}) {
      if (waitUntil(programDeadline, [&] { return shelfViewable(windows); })) mapped = std::chrono::steady_clock::now();
    }
    input.release(1);
    if (mapped == std::chrono::steady_clock::time_point{}) {
      state.SkipWithError("the shelf was not summoned");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(mapped - lastSample).count());
    // Dropped where nothing takes it: the empty shelf hides itself.
    if (!waitUntil(programDeadline, [&] { return !shelfViewable(windows); })) {
      state.SkipWithError("the shelf did not hide again");
      break;
    }
  }
}

BENCHMARK(LastSampleToShelfMapped)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
