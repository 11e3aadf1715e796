// The entry's early ends through the real binary, with QA arguments from the information
// dictionary of an installation of its own: a copy of the build's layout whose Info.plist holds
// "TrovaneQAArguments".

#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace trovane::e2e {
namespace {

// bin/trovane (a hard link to the built program, or a copy) beside share/trovane/.
class Installation {
 public:
  Installation(const ScenarioFolder& folder, const std::vector<std::string>& qaArguments)
      : prefix_(folder.folder("install")) {
    const auto built = BuiltPrograms::trovane();
    std::filesystem::create_directories(prefix_ / "bin");
    std::error_code error;
    std::filesystem::create_hard_link(built, program(), error);
    if (error) std::filesystem::copy_file(built, program());
    const auto share = prefix_ / "share/trovane";
    std::filesystem::create_directories(share);
    std::filesystem::copy(built.parent_path().parent_path() / "share/trovane/Trovane_TrovaneCore.bundle",
                          share / "Trovane_TrovaneCore.bundle", std::filesystem::copy_options::recursive);
    std::ostringstream plist;
    plist << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.kelva.trovane.dev</string>
<key>TrovaneQAArguments</key><array>)";
    for (const auto& argument : qaArguments) plist << "<string>" << argument << "</string>";
    plist << "</array></dict></plist>\n";
    std::ofstream(share / "Info.plist") << plist.str();
  }

  std::filesystem::path program() const { return prefix_ / "bin/trovane"; }

 private:
  std::filesystem::path prefix_;
};

// A display name no X server answers to: no server holds its lock file or socket.
std::string unreachableDisplay() {
  for (int number = 77;; ++number) {
    const std::string n = std::to_string(number);
    if (!std::filesystem::exists("/tmp/.X" + n + "-lock") && !std::filesystem::exists("/tmp/.X11-unix/X" + n)) {
      return ":" + n;
    }
  }
}

class LaunchEntryTest : public ::testing::Test {
 protected:
  ChildProcess start(const Installation& installation, std::vector<std::string> arguments,
                     std::optional<std::string> display = std::nullopt) {
    arguments.insert(arguments.begin(), installation.program().string());
    return ChildProcess({arguments,
                         {{"DISPLAY", display}, {"HOME", folder_.folder("home").string()}, {"QT_QPA_PLATFORM", "xcb"},
                          {"XDG_RUNTIME_DIR", std::nullopt}},
                         folder_ / "trovane.out",
                         folder_ / "trovane.err"});
  }

  ScenarioFolder folder_;
};

TEST_F(LaunchEntryTest, DictionaryArgumentsThatGiveNoQARunEndTheLaunch) {
  const struct {
    const char* name;
    std::vector<std::string> dictionary;
    ExitStatus status;
    std::string message;
  } cases[] = {
      {"a flag without a root", {"--trovane-qa-open-shelf"}, {true, 2},
       "trovane: invalid QA launch configuration: qaOpenShelfRequiresQARoot\n"},
      {"only an argument nobody knows", {"--unknown"}, {true, 0}, ""},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const Installation installation(folder_, testCase.dictionary);
    ChildProcess trovane = start(installation, {});
    EXPECT_EQ(trovane.waitForExit(programDeadline), testCase.status);
    EXPECT_EQ(trovane.standardError(), testCase.message);
    std::filesystem::remove_all(folder_ / "install");
  }
}

TEST_F(LaunchEntryTest, HelpVersionUnknownArgumentsAndAMissingDisplayEndBeforeAnythingStarts) {
  // No display that answers: a program that went on to open a window could not, and would not end 0.
  const std::string unreachable = unreachableDisplay();
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    ExitStatus status;
    std::string output;  // what standard output starts with
    std::string error;   // what standard error starts with
    std::optional<std::string> display = std::nullopt;
  } cases[] = {
      {"help", {"--help"}, {true, 0}, "Usage: trovane [--help | --version]\n", ""},
      {"short help", {"-h"}, {true, 0}, "Usage: trovane [--help | --version]\n", ""},
      {"version", {"--version"}, {true, 0}, "trovane " TROVANE_VERSION "\n", ""},
      {"an unknown argument", {"--bogus"}, {true, 2}, "",
       "trovane: unknown argument: --bogus\nUsage: trovane [--help | --version]\n"},
      {"a file name", {"notes.txt"}, {true, 2}, "", "trovane: unknown argument: notes.txt\n"},
      // A normal start with no display says so, rather than abort in the toolkit.
      {"a normal start without a display", {}, {true, 1}, "", "trovane: no X11 display to show the shelf on"},
      // One whose server is not there ends the same way: one line, and no crash report.
      {"a normal start on a display nobody serves", {}, {true, 1}, "",
       "trovane: cannot open the X11 display \"" + unreachable + "\" to show the shelf on; Trovane runs in an X11 session\n",
       unreachable},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    std::vector<std::string> arguments{BuiltPrograms::trovane().string()};
    arguments.insert(arguments.end(), testCase.arguments.begin(), testCase.arguments.end());
    const auto home = folder_.folder("home");
    ChildProcess trovane({arguments,
                          {{"DISPLAY", testCase.display}, {"WAYLAND_DISPLAY", std::nullopt}, {"HOME", home.string()},
                           {"QT_QPA_PLATFORM", "xcb"}, {"XDG_CONFIG_HOME", std::nullopt},
                           {"XDG_DATA_HOME", std::nullopt}, {"XDG_STATE_HOME", std::nullopt},
                           {"XDG_RUNTIME_DIR", std::nullopt}},
                          folder_ / "trovane.out",
                          folder_ / "trovane.err"});
    EXPECT_EQ(trovane.waitForExit(programDeadline), testCase.status);
    EXPECT_EQ(trovane.standardOutput().rfind(testCase.output, 0), 0u) << trovane.standardOutput();
    EXPECT_EQ(trovane.standardError().rfind(testCase.error, 0), 0u) << trovane.standardError();
    if (testCase.output.empty()) {
      EXPECT_EQ(trovane.standardOutput(), "");
    }
    if (testCase.error.empty()) {
      EXPECT_EQ(trovane.standardError(), "");
    }
    if (testCase.status == ExitStatus{true, 1}) {
      const std::string said = trovane.standardError();
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "not one line: " << said;
    }
    // Nothing was stored: no settings, data, state or crash folder in the home.
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "the program wrote into its home";
    std::filesystem::remove_all(home);
  }
}

TEST_F(LaunchEntryTest, DictionaryArgumentsOfAQARunReexecuteTheProgramWithThemOnItsCommandLine) {
  const auto root = folder_.folder("root");
  const Installation installation(folder_, {"--trovane-qa-root", root.string()});
  const XvfbSession x({folder_.path()});
  ChildProcess trovane = start(installation, {"--keep-me"}, x.display());
  ASSERT_TRUE(trovane.waitForErrorOutput(TrovaneProgram::readyText, programDeadline)) << trovane.standardError();
  EXPECT_NE(trovane.standardError().find("in QA mode"), std::string::npos) << trovane.standardError();
  // The same process, now with the dictionary's arguments after its own.
  std::ifstream commandLine("/proc/" + std::to_string(trovane.pid()) + "/cmdline");
  std::stringstream bytes;
  bytes << commandLine.rdbuf();
  using namespace std::string_literals;
  EXPECT_EQ(bytes.str(), installation.program().string() + "\0--keep-me\0--trovane-qa-root\0"s + root.string() + '\0');
  trovane.stop(programDeadline);
}

TEST_F(LaunchEntryTest, AFailedReexecutionEndsWithAnErrorStatusAndTheMessage) {
  // One argument longer than the kernel takes for a single argument: execv fails (E2BIG).
  const auto root = folder_.folder("root");
  const Installation installation(folder_, {"--trovane-qa-root", root.string(), std::string(200 * 1024, 'x')});
  ChildProcess trovane = start(installation, {});
  EXPECT_EQ(trovane.waitForExit(programDeadline), (ExitStatus{true, 3}));
  EXPECT_EQ(trovane.standardError(), "trovane: could not relaunch isolated QA process\n");
}

}  // namespace
}  // namespace trovane::e2e
