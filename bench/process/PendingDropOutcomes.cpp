// What a drop from another program costs at its edges, on the real program (a normal launch, its
// state file read from outside): the time from letting go of a drag of 1,000,000 files (a 52 MB
// URI list; the first 20 exist) until its 20 kept entries are in the state file, and the time the
// program takes to exit on SIGTERM while a drop of files in a stalled folder (a hung mount) is
// still pending. Reported, not asserted.

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/DragOnto.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/SlowFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::map<std::string, std::optional<std::string>> korean{
    {"LANGUAGE", "ko"}, {"LANG", "ko_KR.UTF-8"}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}};

// A user who has been through the first-run guide.
void skipGuide(const ScenarioFolder& folder) {
  folder.write("home/.config/Trovane/" + std::string(TROVANE_MAIN_BUNDLE_ID) + ".plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>featureOnboardingCompletedV1</key><true/><key>hasSeenPermissionOnboarding</key><true/>"
               "</dict></plist>\n");
}

std::size_t storedEntries(const fs::path& home) {
  std::error_code error;
  for (const auto& data : fs::directory_iterator(home / ".local/share", error)) {
    if (!data.path().filename().string().starts_with("Trovane")) continue;
    std::ifstream file(data.path() / "shelf-files.json");
    const auto state = nlohmann::json::parse(file, nullptr, false);
    if (state.is_object()) return state.value("entries", nlohmann::json::array()).size();
  }
  return 0;
}

// The program launched, its shelf shown (by a second launch) and a drag source with `arguments`
// under the pointer's reach; the drag let go over the shelf once accepted. The time of letting go.
struct DropRun {
  const ScenarioFolder& folder;
  XvfbSession x{{folder.path()}};
  std::unique_ptr<TrovaneProgram> trovane;
  std::unique_ptr<ChildProcess> source;

  DropRun(const ScenarioFolder& scenario, std::map<std::string, std::optional<std::string>> environment)
      : folder(scenario) {
    skipGuide(folder);
    // Korean, so the shelf's window is found by its title.
    for (const auto& [variable, value] : korean) environment[variable] = value;
    XTestInput(x.display()).moveTo(300, 200);
    trovane = std::make_unique<TrovaneProgram>(
        folder, TrovaneProgram::Options{.display = x.display(), .qa = false, .environment = std::move(environment)});
  }

  std::optional<Clock::time_point> drop(std::vector<std::string> arguments, std::string& failure) {
    if (!trovane->waitForReady()) return failure = "no program: " + trovane->process().standardError(), std::nullopt;
    {
      TrovaneProgram again(folder, {.display = x.display(), .qa = false, .name = "again", .environment = korean});
      (void)again.process().waitForExit(programDeadline);
    }
    const WindowTree windows(x.display());
    const auto shelf = windows.waitForViewableTitle("Trovane 선반");
    arguments.insert(arguments.begin(), {BuiltPrograms::helper("drag-source").string(), "--geometry", "1000,560,240,200"});
    source = std::make_unique<ChildProcess>(ChildProcess::Launch{
        arguments, {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}}, folder / "source.out", folder / "source.err"});
    const auto from = source->waitForOutput("ready", programDeadline)
                          ? windows.waitForViewableTitle("trovane-test-drag-source")
                          : std::nullopt;
    if (!shelf || !from) return failure = "no shelf or no source", std::nullopt;
    XTestInput input(x.display());
    dragOnto(input, *from, *shelf);
    if (!source->waitForOutput("accepted copy", programDeadline)) return failure = "not accepted", std::nullopt;
    input.release(1);
    const auto released = Clock::now();
    if (!source->waitForOutput("finished copy", programDeadline)) return failure = "no drop", std::nullopt;
    return released;
  }
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void MillionFileDropToStateFile(benchmark::State& state) {
  for (auto _ : state) {
    const ScenarioFolder folder;
    std::string list;
    list.reserve(56'000'000);
    for (int index = 0; index < 1'000'000; ++index) {
      const fs::path file = folder.path() / "many" / ("file-" + std::to_string(index) + ".txt");
      if (index < 20) folder.write("many/file-" + std::to_string(index) + ".txt", "");
      list.append("file://").append(file.string()).append("\n");
    }
    const fs::path urls = folder.write("urls.txt", list);
    list = std::string();
    DropRun run(folder, {});
    std::string failure;
    const auto released = run.drop({"--url-file", urls.string()}, failure);
    if (!released) {
      state.SkipWithError(failure.c_str());
      return;
    }
    const bool stored = waitUntil(std::chrono::minutes(2), [&] { return storedEntries(run.trovane->home()) == 20; });
    const double seconds = secondsSince(*released);
    if (!stored) {
      state.SkipWithError(("the entries did not reach the state file: " + run.trovane->process().standardError()).c_str());
      return;
    }
    state.SetIterationTime(seconds);
    state.counters["release_to_state_file_s"] = seconds;
  }
}

void QuitWithAStalledFolderDuringAPendingDrop(benchmark::State& state) {
  for (auto _ : state) {
    const ScenarioFolder folder;
    const fs::path stalled = folder.folder("stalled");
    std::vector<std::string> arguments;
    for (int index = 0; index < 3; ++index) {
      arguments.insert(arguments.end(),
                       {"--url", "file://" + folder.write("stalled/file-" + std::to_string(index), "x").string()});
    }
    // The gate never opens: every look at the folder hangs, as on a hung mount.
    DropRun run(folder, SlowFolder{stalled, std::chrono::milliseconds(0), folder.path() / "never"}.environment());
    std::string failure;
    if (!run.drop(arguments, failure)) {
      state.SkipWithError(failure.c_str());
      return;
    }
    const auto asked = Clock::now();
    run.trovane->process().signal(SIGTERM);
    const bool exited = run.trovane->process().waitForExit(std::chrono::minutes(1)).has_value();
    const double seconds = secondsSince(asked);
    if (!exited) {
      state.SkipWithError("the program did not exit within a minute");
      return;
    }
    state.SetIterationTime(seconds);
    state.counters["sigterm_to_exit_s"] = seconds;
    state.counters["source_heard_refused"] = run.source->waitForOutput("drop finished accepted=0", programDeadline) ? 1 : 0;
  }
}

BENCHMARK(MillionFileDropToStateFile)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(QuitWithAStalledFolderDuringAPendingDrop)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane::e2e
