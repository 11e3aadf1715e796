/*
 * Starts the built program as a child process inside a scenario's folder and takes it down again.
 * The constructor first lays out the folders, then builds the arguments and the environment, and
 * launches last, so the program finds everything in place when it starts. A QA run and a normal
 * launch share this path but differ in arguments, runtime folder and session bus. The state folder
 * is learnt from the program's error output in waitForReady, and the destructor removes it only if
 * that call found one.
 */
#include "tests/e2e/support/TrovaneProgram.h"

#include "tests/e2e/support/WaitUntil.h"

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string_view>

namespace trovane::e2e {

std::filesystem::path BuiltPrograms::trovane() { return std::filesystem::path(TROVANE_BINARY_DIR) / "bin/trovane"; }

// The new option goes after the inherited ASAN_OPTIONS, so a setting from the caller's environment
// stays in force. With the variable unset the value is just ":verify_asan_link_order=0".
std::map<std::string, std::optional<std::string>> BuiltPrograms::preloading(const std::string& dashedName) {
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  return {{"LD_PRELOAD", (trovane().parent_path() / ("libtrovane-test-" + dashedName + ".so")).string()},
          {"ASAN_OPTIONS", std::string(sanitizerOptions ? sanitizerOptions : "") + ":verify_asan_link_order=0"}};
}

std::filesystem::path BuiltPrograms::helper(const std::string& dashedName) {
  return std::filesystem::path(TROVANE_BINARY_DIR) / "bin" / ("trovane-test-" + dashedName);
}

// Keeps a reference to `folder`, so the ScenarioFolder must outlive this object.
TrovaneProgram::TrovaneProgram(const ScenarioFolder& folder, Options options) : folder_(folder) {
  folder.folder("root/source");
  folder.folder("root/clips");
  folder.folder("snapshots");
  folder.folder("home");
  // An existing folder is no error here, which lets a second normal launch in the same scenario
  // share it.
  std::filesystem::create_directory(runtimeFolder());
  // The XDG rules want a runtime folder that its owner alone can enter.
  std::filesystem::permissions(runtimeFolder(), std::filesystem::perms::owner_all);
  if (!options.qa && !options.newUser) {
    // The data folder an earlier run of the built program leaves (a development build has its own).
    const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
    const auto dataHome = options.environment.find("XDG_DATA_HOME");
    // An XDG_DATA_HOME given with no value counts as unset, as the program will see it, and falls
    // back to the home. With "/x/data" the folder made is "/x/data/Trovane", otherwise
    // "home/.local/share/Trovane".
    const std::filesystem::path data = dataHome != options.environment.end() && dataHome->second
                                           ? std::filesystem::path(*dataHome->second)
                                           : home() / ".local/share";
    std::filesystem::create_directories(data / (development ? "Trovane Dev" : "Trovane"));
  }
  std::vector<std::string> arguments = {BuiltPrograms::trovane().string()};
  if (options.qa) {
    arguments.insert(arguments.end(), {"--trovane-qa-root", fixtureRoot().string()});
    if (options.openShelf) arguments.push_back("--trovane-qa-open-shelf");
    if (options.snapshots) {
      arguments.push_back("--trovane-qa-snapshot-dir");
      arguments.push_back(snapshotFolder().string());
    }
  }
  arguments.insert(arguments.end(), options.extraArguments.begin(), options.extraArguments.end());
  std::optional<std::string> runtime;
  if (!options.qa) runtime = runtimeFolder().string();
  // A home of its own shows whether anything escapes the QA run's private state folder.
  std::map<std::string, std::optional<std::string>> environment{{"DISPLAY", options.display},
                                                                {"HOME", home().string()},
                                                                {"QT_QPA_PLATFORM", "xcb"},
                                                                {"XDG_CONFIG_HOME", std::nullopt},
                                                                {"XDG_DATA_HOME", std::nullopt},
                                                                {"XDG_CACHE_HOME", std::nullopt},
                                                                {"XDG_STATE_HOME", std::nullopt},
                                                                {"XDG_RUNTIME_DIR", runtime}};
  // A QA run is left to find no session bus, as on a machine without one: it must start none.
  if (options.qa) environment["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
  // Comes last so that a scenario can override any variable set above, DISPLAY and HOME included.
  for (const auto& [variable, value] : options.environment) environment[variable] = value;
  process_ = std::make_unique<ChildProcess>(ChildProcess::Launch{
      arguments, environment, folder / (options.name + ".out"), folder / (options.name + ".err")});
}

TrovaneProgram::~TrovaneProgram() {
  using namespace std::chrono_literals;
  // The program must be stopped before its state folder goes, or it could still be writing there
  // during the removal.
  process_->stop(10s);
  if (stateFolder_) {
    std::error_code ignored;
    std::filesystem::remove_all(*stateFolder_, ignored);
  }
}

bool TrovaneProgram::waitForReady() {
  if (!process_->waitForErrorOutput(readyText, programDeadline)) return false;
  std::smatch match;
  // Kept in a named string because `match` points into the text it searched.
  const std::string errors = process_->standardError();
  static const std::regex statePattern("state folder (/[^\\s]+)");
  // The path ends at the first whitespace: "state folder /tmp/a1 made" gives "/tmp/a1". Without
  // such a text the program still counts as ready and the folder stays unknown.
  if (std::regex_search(errors, match, statePattern)) stateFolder_ = match[1].str();
  return true;
}

}  // namespace trovane::e2e
