// How long the real program takes to end after SIGTERM when folders are slow or hung, against the
// quit's documented bound (QuitBarrier::bound, 3 s): from the signal until the process is reaped
// ("sigterm_to_exit_ms", the median of the runs, and "worst_ms"), and whether the state file
// then held what it should ("state_kept", 1 when every run's file did). Cases:
//
//   - slowRestore: 40 stored files in a folder answering each look 500 ms late, a copy made at
//     launch, SIGTERM while the stored shelf is still probed: the file must hold the merged state;
//   - hungStoredFiles: the same with the stored files' folder answering nothing at all;
//   - hungStateFolder: the state file's own folder stops answering while a copy is being saved:
//     the file must be the last one written completely, byte for byte.

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/SlowFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

enum class Folders { slowRestore, hungStoredFiles, hungStateFolder };

std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

fs::path dataFolder(const ScenarioFolder& folder) {
  const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
  return folder / (std::string("home/.local/share/") + (development ? "Trovane Dev" : "Trovane"));
}

// A state file of `count` references to files in folder/"stored"; answers its path.
fs::path writeStoredShelf(const ScenarioFolder& folder, int count) {
  std::string document = R"({"version":2,"entries":[)";
  for (int i = 0; i < count; ++i) {
    const fs::path file = folder.write("stored/stored-" + std::to_string(i) + ".txt", "stored");
    if (i > 0) document += ',';
    char id[64];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012X", i + 1);
    document += R"({"id":")" + std::string(id) + R"(","reference":{"lastKnownURL":"file://)" + file.string() + R"("}})";
  }
  document += "]}";
  return folder.write(dataFolder(folder).lexically_relative(folder.path()).string() + "/shelf-files.json", document);
}

std::unique_ptr<ChildProcess> copy(const ScenarioFolder& folder, const XvfbSession& x, const std::string& text,
                                   const std::string& name) {
  auto owner = std::make_unique<ChildProcess>(
      ChildProcess::Launch{{BuiltPrograms::helper("clipboard-owner").string(), "--text", "UTF8_STRING", text},
                           {{"DISPLAY", x.display()}},
                           folder / (name + ".out"),
                           folder / (name + ".err")});
  owner->waitForOutput("ready", programDeadline);
  return owner;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void SigtermToExit(benchmark::State& state, Folders folders) {
  std::vector<double> took;
  bool kept = true;
  for (auto _ : state) {
    const ScenarioFolder folder;
    const XvfbSession x({.folder = folder.path()});
    const fs::path statePath = writeStoredShelf(folder, folders == Folders::hungStateFolder ? 3 : 40);
    const fs::path gate = folder.write("answers", "");
    SlowFolder slow{folder.path() / "stored", std::chrono::milliseconds(500), std::nullopt};
    if (folders == Folders::hungStoredFiles) slow = {folder.path() / "stored", {}, folder.path() / "never-answers"};
    if (folders == Folders::hungStateFolder) slow = {dataFolder(folder), {}, gate};
    TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = slow.environment()});
    if (!trovane.waitForReady() || !trovane.process().waitForErrorOutput("Clipboard watcher started", programDeadline)) {
      state.SkipWithError("the program did not become ready");
      return;
    }
    const auto first = copy(folder, x, "copied at launch", "first");
    if (!waitUntil(programDeadline, [&] { return contentsOf(statePath).find("copied at launch") != std::string::npos; })) {
      state.SkipWithError(("the copy never reached the file: " + trovane.process().standardError()).c_str());
      return;
    }
    const std::string lastComplete = contentsOf(statePath);
    std::unique_ptr<ChildProcess> second;
    if (folders == Folders::hungStateFolder) {
      fs::remove(gate);
      const std::size_t before = trovane.process().standardError().size();
      second = copy(folder, x, "copied later", "second");
      waitUntil(programDeadline, [&] {
        return trovane.process().standardError().find("Clipboard scrap captured", before) != std::string::npos;
      });
    }
    const auto asked = std::chrono::steady_clock::now();
    trovane.process().signal(SIGTERM);
    if (!trovane.process().waitForExit(std::chrono::seconds(30))) {
      state.SkipWithError("the program did not end within 30 s");
      return;
    }
    const double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    took.push_back(milliseconds);
    state.SetIterationTime(milliseconds / 1000);
    const std::string after = contentsOf(statePath);
    if (folders == Folders::hungStateFolder) {
      kept = kept && after == lastComplete;
    } else {
      // Every stored entry and the copy.
      kept = kept && after.find("stored-39.txt") != std::string::npos && after.find("copied at launch") != std::string::npos;
    }
  }
  state.counters["sigterm_to_exit_ms"] = median(took);
  state.counters["worst_ms"] = took.empty() ? 0 : *std::max_element(took.begin(), took.end());
  state.counters["state_kept"] = kept ? 1 : 0;
}

BENCHMARK_CAPTURE(SigtermToExit, slowRestore, Folders::slowRestore)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SigtermToExit, hungStoredFiles, Folders::hungStoredFiles)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SigtermToExit, hungStateFolder, Folders::hungStateFolder)
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
