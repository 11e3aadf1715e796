// From the summon hot key (F6, pressed through XTest) to the real program's shelf window being
// mapped, the first time after launch and the times after it (medians over seven launches, three
// for the session's first key), through the real X server (the window tree is polled, so a figure
// includes up to half a millisecond of polling). The program runs in QA mode with live input; each summon is closed again with the hot key. The first summon
// waits until the program says its shelf is prepared, as a user's first key press comes later
// than a program's launch.
//
// The X server makes the device that sent the last key its core keyboard, and the first key of a
// new device has every client (the window manager, the toolkit) take the keyboard's map again:
// work a user's first press never waits for, as their keyboard was the one in use already. So the
// main case types a key on the XTest device before the program starts, as a user who typed
// before; the other case keeps XTest's first key of the session on the first summon.

#include "tests/e2e/support/HotKeySummon.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace trovane::e2e {
namespace {

constexpr int keycodeShift = 50;  // left Shift: evdev 42 + 8

void HotKeyToShelfMapped(benchmark::State& state, bool keyboardInUse) {
  constexpr int laterSummons = 4;
  std::vector<double> firsts;
  std::vector<double> later;
  for (auto _ : state) {
    const ScenarioFolder folder;
    const XvfbSession x({folder.path()});
    if (keyboardInUse) {
      XTestInput typing(x.display());
      typing.pressKey(keycodeShift);
      typing.releaseKey(keycodeShift);
    }
    TrovaneProgram trovane(folder, {.display = x.display(), .openShelf = false, .snapshots = false,
                                    .extraArguments = {"--trovane-qa-live-input"}});
    const WindowTree windows(x.display());
    if (!trovane.waitForReady() ||
        !trovane.process().waitForErrorOutput("Shelf-summon hotkey registered key=F6", programDeadline) ||
        !trovane.process().waitForErrorOutput("Shelf prepared for the first summon", programDeadline)) {
      state.SkipWithError(("the program did not start with its hot key: " + trovane.process().standardError()).c_str());
      return;
    }
    XTestInput input(x.display());
    input.moveTo(600, 200);
    for (int summon = 0; summon <= laterSummons; ++summon) {
      const auto shown = toggleShelf(input, windows, true);
      if (!shown) {
        state.SkipWithError("the hot key did not show the shelf");
        return;
      }
      if (summon == 0) {
        firsts.push_back(shown->count());
        state.SetIterationTime(shown->count());
      } else {
        later.push_back(shown->count());
      }
      if (!toggleShelf(input, windows, false)) {
        state.SkipWithError("the hot key did not hide the shelf");
        return;
      }
    }
  }
  const auto median = [](std::vector<double> figures) {
    std::sort(figures.begin(), figures.end());
    return figures.empty() ? 0 : figures[figures.size() / 2];
  };
  const double first = median(firsts);
  const double laterMedian = median(later);
  state.counters["first_median_ms"] = first * 1000;
  state.counters["later_median_ms"] = laterMedian * 1000;
  state.counters["first_to_later"] = laterMedian > 0 ? first / laterMedian : 0;
}

BENCHMARK_CAPTURE(HotKeyToShelfMapped, keyboard_in_use, true)
    ->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HotKeyToShelfMapped, first_xtest_key_of_session, false)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
