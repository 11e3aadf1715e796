// The real program with its shelf's files on a slow or hung folder (a preloaded library holds every
// look at a path there), as a user's normal launch under its own Xvfb:
//
// - StoredShelfGuiGap: twenty stored files on a folder that answers every look after the given
//   delay; the shelf is summoned with F6 at once, and the figure is the longest gap between two
//   beats of the GUI heartbeat from the start until 5 s after the stored shelf was applied
//   ("longest_gap_ms"; the same from the ready line on, after the launch's own work,
//   "after_ready_gap_ms"), beside the time the stored shelf took to arrive ("restored_ms"). The
//   goal with 200 ms per look is at most 50 ms, as with a healthy folder.
// - HotKeyToShelfWithFolder: the twenty entries on the shelf, then the folder stops answering (or
//   stays healthy); from F6 to the shelf window being viewable, median of five summons
//   ("median_ms"). The goal with a hung folder is the healthy folder's figure.

#include "tests/e2e/support/GuiHeartbeatLog.h"
#include "tests/e2e/support/HotKeySummon.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/SlowFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int storedFiles = 20;

// A user who has been through the guide, with twenty stored files under folder/"stored".
void prepareUser(const ScenarioFolder& folder) {
  writeGuideDone(folder, TROVANE_MAIN_BUNDLE_ID);
  std::string document = R"({"version":2,"entries":[)";
  for (int i = 0; i < storedFiles; ++i) {
    const fs::path file = folder.write("stored/stored-" + std::to_string(i) + ".pdf", "stored");
    char id[64];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012X", i + 1);
    if (i > 0) document += ',';
    document += std::string(R"({"id":")") + id + R"(","reference":{"lastKnownURL":"file://)" + file.string() + R"("}})";
  }
  const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
  folder.write(std::string("home/.local/share/") + (development ? "Trovane Dev" : "Trovane") + "/shelf-files.json",
               document + "]}");
}

double median(std::vector<double> figures) {
  if (figures.empty()) return 0;
  std::sort(figures.begin(), figures.end());
  return figures[figures.size() / 2];
}

void StoredShelfGuiGap(benchmark::State& state, int delayMilliseconds) {
  std::vector<double> gaps;
  std::vector<double> afterReady;
  std::vector<double> restored;
  for (auto _ : state) {
    const ScenarioFolder folder;
    const XvfbSession x({.folder = folder.path()});
    prepareUser(folder);
    auto environment =
        SlowFolder{folder.path() / "stored", std::chrono::milliseconds(delayMilliseconds), std::nullopt}.environment();
    environment["TROVANE_GUI_HEARTBEAT"] = "1";
    const auto start = std::chrono::steady_clock::now();
    TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = environment});
    const auto log = [&] { return trovane.process().standardError(); };
    if (!trovane.waitForReady() ||
        !trovane.process().waitForErrorOutput("Shelf-summon hotkey registered key=F6", programDeadline)) {
      state.SkipWithError(("the program did not start with its hot key: " + log()).c_str());
      return;
    }
    const std::size_t ready = log().find(TrovaneProgram::readyText);
    XTestInput input(x.display());
    input.moveTo(600, 200);
    input.pressKey(keycodeF6);
    input.releaseKey(keycodeF6);
    if (!trovane.process().waitForErrorOutput("Stored shelf applied", std::chrono::seconds(120))) {
      state.SkipWithError(("the stored shelf never arrived: " + log()).c_str());
      return;
    }
    const double restoredAt = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The figure covers five seconds of the shelf with its entries.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const std::size_t end = log().size();
    waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), end) >= 1; });
    const double gap = longestGapMilliseconds(log(), 0);
    state.SetIterationTime(gap / 1000);
    gaps.push_back(gap);
    afterReady.push_back(longestGapMilliseconds(log(), ready));
    restored.push_back(restoredAt);
  }
  if (gaps.empty()) return;
  state.counters["longest_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
  state.counters["median_gap_ms"] = median(gaps);
  state.counters["after_ready_gap_ms"] = *std::max_element(afterReady.begin(), afterReady.end());
  state.counters["restored_ms"] = median(restored);
}

BENCHMARK_CAPTURE(StoredShelfGuiGap, healthy, 0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StoredShelfGuiGap, slow_200ms, 200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void HotKeyToShelfWithFolder(benchmark::State& state, bool hung) {
  constexpr int summons = 5;
  std::vector<double> shown;
  for (auto _ : state) {
    const ScenarioFolder folder;
    const XvfbSession x({.folder = folder.path()});
    prepareUser(folder);
    const fs::path gate = folder.write("folder-answers", "");
    const auto environment = SlowFolder{folder.path() / "stored", std::chrono::milliseconds(0), gate}.environment();
    TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = environment});
    const auto log = [&] { return trovane.process().standardError(); };
    if (!trovane.waitForReady() ||
        !trovane.process().waitForErrorOutput("Shelf-summon hotkey registered key=F6", programDeadline) ||
        !trovane.process().waitForErrorOutput("Stored shelf applied: 20 entries", programDeadline)) {
      state.SkipWithError(("the program did not start with its stored shelf: " + log()).c_str());
      return;
    }
    if (hung) fs::remove(gate);
    const WindowTree windows(x.display());
    XTestInput input(x.display());
    input.moveTo(600, 200);
    for (int summon = 0; summon < summons; ++summon) {
      const auto took = toggleShelf(input, windows, true);
      if (!took || !toggleShelf(input, windows, false)) {
        folder.write("folder-answers", "");
        state.SkipWithError("the hot key did not show and hide the shelf");
        return;
      }
      shown.push_back(std::chrono::duration<double, std::milli>(*took).count());
    }
    state.SetIterationTime(median(shown) / 1000);
    // The program's threads still waiting on the folder go with it.
    folder.write("folder-answers", "");
  }
  if (shown.empty()) return;
  state.counters["median_ms"] = median(shown);
  state.counters["slowest_ms"] = *std::max_element(shown.begin(), shown.end());
}

BENCHMARK_CAPTURE(HotKeyToShelfWithFolder, healthy, false)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HotKeyToShelfWithFolder, hung, true)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
