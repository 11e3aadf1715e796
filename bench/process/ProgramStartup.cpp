// The real trovane program as a whole process under its own Xvfb: how long from starting it to
// its ready line, and how much memory it keeps resident when ready and once idle (QA mode); and
// how long a user's normal launch takes until its icon is docked in a tray, with no stored shelf
// and with a stored shelf of 10,000 file references, and until that shelf has been restored; and,
// with a slow home folder (each look at a stored file 50 ms late), how long after the ready line
// a copy made at once is on disk, beside how long the stored shelf takes to arrive.

#include "bench/support/ResidentMemory.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/SlowFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace trovane::e2e {
namespace {

using bench::residentKibibytes;

void StartToReady(benchmark::State& state, bool openShelf) {
  const ScenarioFolder folder;
  const XvfbSession x({folder.path()});
  double residentWhenReady = 0;
  double residentWhenIdle = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TrovaneProgram trovane(folder, {x.display(), openShelf, false, {}});
    if (!trovane.waitForReady()) {
      state.SkipWithError("the program did not become ready");
      break;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    residentWhenReady += residentKibibytes(trovane.process().pid());
    if (openShelf) WindowTree(x.display()).waitForViewableClass("Trovane");
    // Idle: a second with nothing to do.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    residentWhenIdle += residentKibibytes(trovane.process().pid());
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["rss_ready_KiB"] = runs > 0 ? residentWhenReady / runs : 0;
  state.counters["rss_idle_KiB"] = runs > 0 ? residentWhenIdle / runs : 0;
}

BENCHMARK_CAPTURE(StartToReady, qa_no_window, false)
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToReady, qa_open_shelf, true)
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A state file as the program writes it: a file entry for each of these files.
std::string storedShelf(const std::vector<std::filesystem::path>& files) {
  std::string document = R"({"version":2,"entries":[)";
  for (std::size_t i = 0; i < files.size(); ++i) {
    char id[64];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012zX", i + 1);
    if (i > 0) document += ',';
    document += std::string(R"({"id":")") + id + R"(","reference":{"lastKnownURL":"file://)" + files[i].string() +
                R"("}})";
  }
  return document + "]}";
}

double median(std::vector<double> figures) {
  if (figures.empty()) return 0;
  std::sort(figures.begin(), figures.end());
  return figures[figures.size() / 2];
}

// A normal launch (no QA argument) of a user who ran the program before, into a tray. The icon is
// up for the user once it is docked and the program answers it (its launch has returned to the
// event loop: the ready line); the stored shelf is there once the program says it was applied.
// Polled every half millisecond, so that the polling adds little to the figures.
void StartToTrayIcon(benchmark::State& state, int storedReferences) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < storedReferences; ++i) {
    files.push_back(folder.write("files/file-" + std::to_string(i) + ".txt", "stored"));
  }
  const std::string document = storedShelf(files);
  const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
  const auto statePath = folder.path() / "home/.local/share" / (development ? "Trovane Dev" : "Trovane") / "shelf-files.json";
  const WindowTree windows(x.display());
  std::vector<double> docked;
  std::vector<double> ready;
  std::vector<double> iconUp;
  std::vector<double> restored;
  for (auto _ : state) {
    // Each run saves the shelf it keeps (20 entries): every run starts from the whole file.
    std::filesystem::create_directories(statePath.parent_path());
    if (storedReferences > 0) {
      std::ofstream(statePath, std::ios::binary | std::ios::trunc) << document;
    } else {
      std::filesystem::remove(statePath);
    }
    const auto start = std::chrono::steady_clock::now();
    TrovaneProgram trovane(folder, {.display = x.display(), .qa = false});
    const auto deadline = start + programDeadline;
    std::optional<double> dockedAt, readyAt, restoredAt;
    while (!dockedAt || !readyAt || !restoredAt) {
      const auto now = std::chrono::steady_clock::now();
      if (now > deadline) break;
      const double elapsed = std::chrono::duration<double, std::milli>(now - start).count();
      if (!dockedAt && windows.dockedIcon("Trovane")) dockedAt = elapsed;
      const std::string errors = trovane.process().standardError();
      if (!readyAt && errors.find(TrovaneProgram::readyText) != std::string::npos) readyAt = elapsed;
      if (!restoredAt && errors.find("Stored shelf applied") != std::string::npos) restoredAt = elapsed;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!dockedAt || !readyAt || !restoredAt) {
      state.SkipWithError(("no docked icon, ready line or applied shelf: " + trovane.process().standardError()).c_str());
      break;
    }
    const double up = std::max(*dockedAt, *readyAt);
    state.SetIterationTime(up / 1000);
    docked.push_back(*dockedAt);
    ready.push_back(*readyAt);
    iconUp.push_back(up);
    restored.push_back(*restoredAt);
  }
  state.counters["docked_ms"] = median(docked);
  state.counters["ready_ms"] = median(ready);
  state.counters["icon_up_ms"] = median(iconUp);
  state.counters["restored_ms"] = median(restored);
}

// A copy made as soon as the program is ready, while 100 stored files are probed in a folder that
// answers each look 50 ms late: from the ready line until the copy is in the state file
// ("capture_on_disk_ms"), and until the stored shelf has been applied ("restored_ms").
void ReadyToCaptureOnDiskInASlowFolder(benchmark::State& state) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < 100; ++i) files.push_back(folder.write("slow/file-" + std::to_string(i) + ".txt", "stored"));
  const std::string document = storedShelf(files);
  const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
  const auto statePath = folder.path() / "home/.local/share" / (development ? "Trovane Dev" : "Trovane") / "shelf-files.json";
  const auto slow = SlowFolder{folder.path() / "slow", std::chrono::milliseconds(50), std::nullopt}.environment();
  // The copied text stands in the state file as it was copied (a JSON string without escapes).
  const auto holdsCopy = [&](const std::string& copied) {
    std::ifstream file(statePath, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.find('"' + copied + '"') != std::string::npos;
  };
  std::vector<double> onDisk;
  std::vector<double> restored;
  int run = 0;
  for (auto _ : state) {
    std::filesystem::create_directories(statePath.parent_path());
    std::ofstream(statePath, std::ios::binary | std::ios::trunc) << document;
    TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = slow});
    if (!trovane.waitForReady() || !trovane.process().waitForErrorOutput("Clipboard watcher started", programDeadline)) {
      state.SkipWithError("the program did not become ready");
      break;
    }
    const auto ready = std::chrono::steady_clock::now();
    const std::string copied = "copied at launch " + std::to_string(++run);
    ChildProcess owner({{BuiltPrograms::helper("clipboard-owner").string(), "--text", "UTF8_STRING", copied},
                        {{"DISPLAY", x.display()}},
                        folder / "owner.out",
                        folder / "owner.err"});
    std::optional<double> onDiskAt, restoredAt;
    const auto deadline = ready + std::chrono::seconds(60);
    while ((!onDiskAt || !restoredAt) && std::chrono::steady_clock::now() < deadline) {
      const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - ready).count();
      if (!onDiskAt && holdsCopy(copied)) onDiskAt = elapsed;
      if (!restoredAt && trovane.process().standardError().find("Stored shelf applied") != std::string::npos) {
        restoredAt = elapsed;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!onDiskAt || !restoredAt) {
      state.SkipWithError(("the copy or the stored shelf never arrived: " + trovane.process().standardError()).c_str());
      break;
    }
    state.SetIterationTime(*onDiskAt / 1000);
    onDisk.push_back(*onDiskAt);
    restored.push_back(*restoredAt);
  }
  state.counters["capture_on_disk_ms"] = median(onDisk);
  state.counters["restored_ms"] = median(restored);
}

BENCHMARK(ReadyToCaptureOnDiskInASlowFolder)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(StartToTrayIcon, empty, 0)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToTrayIcon, references_10000, 10'000)
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
