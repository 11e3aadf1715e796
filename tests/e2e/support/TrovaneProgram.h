#pragma once

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/ScenarioFolder.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovane::e2e {

// What a scenario adds to the program's environment for a user who reads Korean.
inline const std::map<std::string, std::optional<std::string>> korean{{"LANGUAGE", "ko"}};

// Where the build put the programs under test.
struct BuiltPrograms {
  static std::filesystem::path trovane();
  // A helper program of tests/e2e/helpers by its dashed name ("drag-source").
  static std::filesystem::path helper(const std::string& dashedName);
  // The environment that preloads one of the helpers' libraries ("failing-threads") into the
  // program; in an instrumented build it comes before the sanitizer's runtime, which is allowed.
  static std::map<std::string, std::optional<std::string>> preloading(const std::string& dashedName);
};

// The real trovane program in QA mode on the scenario's display: its fixture root is
// folder/"root" (fill root/"source" and root/"clips" before starting), its snapshots go to
// folder/"snapshots", its home is folder/"home" and its standard error to folder/"trovane.err".
// Started with `qa` false it is a normal launch of the same user, home and display.
class TrovaneProgram {
 public:
  struct Options {
    std::string display;
    bool openShelf = true;
    bool snapshots = true;
    // Appended after the QA arguments above.
    std::vector<std::string> extraArguments = {};
    // False: a normal launch, with no QA argument at all, whose runtime folder is
    // folder/"runtime" (shared by every normal launch of the scenario, as one user's session).
    bool qa = true;
    // Names its output files ("<name>.out", "<name>.err"), for several programs in one scenario.
    std::string name = "trovane";
    // Set (or, with no value, removed) after the variables above. A QA run gets no session bus
    // named, as on a machine without one (it must start none); a normal launch gets the
    // harness's "disabled:" unless a bus is named here.
    std::map<std::string, std::optional<std::string>> environment = {};
    // A normal launch of a user who ran the program before (its data folder exists: no first-run
    // guide); true for a user's very first launch.
    bool newUser = false;
  };

  TrovaneProgram(const ScenarioFolder& folder, Options options);
  // Stops the program and removes the private state folder it made.
  ~TrovaneProgram();

  ChildProcess& process() { return *process_; }
  // Waits for the line saying the program is ready; remembers the state folder it names.
  bool waitForReady();
  // The program's private state folder, known once it is ready.
  const std::optional<std::filesystem::path>& stateFolder() const { return stateFolder_; }
  std::filesystem::path fixtureRoot() const { return folder_ / "root"; }
  std::filesystem::path snapshotFolder() const { return folder_ / "snapshots"; }
  std::filesystem::path home() const { return folder_ / "home"; }
  std::filesystem::path runtimeFolder() const { return folder_ / "runtime"; }

  static constexpr const char* readyText = "Trovane is ready";

 private:
  const ScenarioFolder& folder_;
  std::unique_ptr<ChildProcess> process_;
  std::optional<std::filesystem::path> stateFolder_;
};

}  // namespace trovane::e2e
