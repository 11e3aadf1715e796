// What a drop from another program costs at its edges, on the real program (a normal launch, its
// state file read from outside): the time from letting go of a drag of 1,000,000 files (a 52 MB
// URI list from a source that offers only that, as a GTK file manager does; the first 20 exist)
// until its 20 kept entries are in the state file, and from the list's arrival (the source has
// sent it whole) until then; and the time the program takes to exit on SIGTERM while a drop of
// files in a stalled folder (a hung mount) is still pending. Reported, not asserted. The million-file
// drop also reports the program's resident memory before the drag, at its peak (VmHWM) and two
// seconds after the entries landed, in MiB.
//
// The list comes from the xcb drag source, which sends a long value in INCR chunks as GTK does. The
// Qt drag source cannot send it: Qt writes a drag's value as one property, and a request that long
// breaks its connection (the server's request length limit), so its drop never gives any list.

#include "bench/support/ResidentMemory.h"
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
#include <functional>
#include <optional>
#include <string>
#include <thread>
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

// The program launched, its shelf shown (by a second launch) and a drag source (`helper`, its
// window titled `title`) with `arguments` under the pointer's reach; the drag let go over the shelf
// once accepted, and the source's line `afterRelease` seen. The time of letting go.
struct DropRun {
  const ScenarioFolder& folder;
  XvfbSession x{{folder.path()}};
  std::unique_ptr<TrovaneProgram> trovane;
  std::unique_ptr<ChildProcess> source;
  // Run once everything is up, just before the drag starts.
  std::function<void()> beforeDrag;

  DropRun(const ScenarioFolder& scenario, std::map<std::string, std::optional<std::string>> environment)
      : folder(scenario) {
    skipGuide(folder);
    // Korean, so the shelf's window is found by its title.
    for (const auto& [variable, value] : korean) environment[variable] = value;
    XTestInput(x.display()).moveTo(300, 200);
    trovane = std::make_unique<TrovaneProgram>(
        folder, TrovaneProgram::Options{.display = x.display(), .qa = false, .environment = std::move(environment)});
  }

  std::optional<Clock::time_point> drop(const std::string& helper, const std::string& title,
                                        std::vector<std::string> arguments, const std::string& afterRelease,
                                        std::string& failure) {
    if (!trovane->waitForReady()) return failure = "no program: " + trovane->process().standardError(), std::nullopt;
    {
      TrovaneProgram again(folder, {.display = x.display(), .qa = false, .name = "again", .environment = korean});
      (void)again.process().waitForExit(programDeadline);
    }
    const WindowTree windows(x.display());
    const auto shelf = windows.waitForViewableTitle("Trovane 선반");
    arguments.insert(arguments.begin(), {BuiltPrograms::helper(helper).string(), "--geometry", "1000,560,240,200"});
    source = std::make_unique<ChildProcess>(ChildProcess::Launch{
        arguments, {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}}, folder / "source.out", folder / "source.err"});
    const auto from = source->waitForOutput("ready", programDeadline) ? windows.waitForViewableTitle(title) : std::nullopt;
    if (!shelf || !from) return failure = "no shelf or no source", std::nullopt;
    if (beforeDrag) beforeDrag();
    XTestInput input(x.display());
    dragOnto(input, *from, *shelf);
    // A source sends its next position only once the last one was answered and the pointer moves.
    if (!hoverUntil(input, [&] { return source->standardOutput().find("accepted copy") != std::string::npos; })) {
      return failure = "not accepted", std::nullopt;
    }
    input.release(1);
    const auto released = Clock::now();
    if (!source->waitForOutput(afterRelease, programDeadline)) return failure = "no drop: " + source->standardOutput(), std::nullopt;
    return released;
  }
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void MillionFileDropToStateFile(benchmark::State& state) {
  for (auto _ : state) {
    const ScenarioFolder folder;
    // The source names file-<i>.txt in this folder; the first twenty exist.
    const fs::path many = folder.folder("many");
    for (int index = 0; index < 20; ++index) folder.write("many/file-" + std::to_string(index) + ".txt", "");
    DropRun run(folder, {});
    std::string failure;
    const pid_t pid = run.trovane->process().pid();
    std::optional<double> before;
    run.beforeDrag = [&] { before = bench::residentKibibytes(pid); };
    const auto released = run.drop("xcb-drag-source", "trovane-test-xcb-drag-source",
                                   {"--files", "1000000", "--file-folder", many.string()}, "dropped", failure);
    if (!released) {
      state.SkipWithError(failure.c_str());
      return;
    }
    std::optional<Clock::time_point> listArrived;
    const bool stored = waitUntil(std::chrono::minutes(2), [&] {
      if (!listArrived && run.source->standardOutput().find("list sent") != std::string::npos) listArrived = Clock::now();
      return storedEntries(run.trovane->home()) == 20;
    });
    const double seconds = secondsSince(*released);
    if (!stored) {
      state.SkipWithError(("the entries did not reach the state file: " + run.source->standardOutput() +
                           run.trovane->process().standardError())
                              .c_str());
      return;
    }
    state.SetIterationTime(seconds);
    state.counters["release_to_state_file_s"] = seconds;
    if (listArrived) state.counters["list_to_state_file_s"] = secondsSince(*listArrived);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (before) state.counters["resident_before_mib"] = *before / 1024;
    state.counters["resident_peak_mib"] = bench::statusKibibytes(pid, "VmHWM") / 1024;
    state.counters["resident_after_mib"] = bench::residentKibibytes(pid) / 1024;
    state.counters["source_heard_taken"] = run.source->waitForOutput("drop finished accepted=1", programDeadline) ? 1 : 0;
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
    if (!run.drop("drag-source", "trovane-test-drag-source", arguments, "finished copy", failure)) {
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
