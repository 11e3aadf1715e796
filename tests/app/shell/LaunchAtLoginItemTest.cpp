/*
 * Checks the desktop entry that starts the program at login, from the quoting of its Exec line to
 * a launch by a real launcher. The first tests fix the text that DesktopEntryExec produces and
 * compare it with what the CMake script writes for the same path. The LaunchAtLoginItem tests then
 * register, inspect and remove an entry in a temporary autostart folder, where the state lives in
 * the file itself and status() follows it. The last two run external tools and are skipped when
 * these are not installed.
 */
#include "app/shell/DesktopEntryExec.h"
#include "app/shell/LaunchAtLoginItem.h"
#include "platform/fake/FakeEnvironment.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace trovane {
namespace {

using Status = LaunchAtLoginMenuPresentation::Status;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Two layers of escaping add up here. Quoting an argument puts a backslash before a backslash,
// double quote, dollar or backtick, and escaping the value then doubles each backslash. The single
// backslash in back\slash thus becomes two and then four, and the one added before $HOME becomes
// two.
TEST(DesktopEntryExecTest, QuotesAndEscapesAsTheDesktopEntryRulesSay) {
  // The line a launcher was seen to turn back into exactly these arguments.
  EXPECT_EQ(DesktopEntryExec::value({"/tmp/my app/argv.sh", "back\\slash", "dollar $HOME", "quote \" q", "100%"}),
            R"("/tmp/my app/argv.sh" "back\\\\slash" "dollar \\$HOME" "quote \\" q" 100%%)");
  const struct {
    const char* name;
    std::string argument;
    // The result of the first layer alone, so the backtick has one backslash before it here and
    // would have two in a finished value.
    std::string quoted;
  } cases[] = {
      {"plain path", "/usr/bin/trovane", "/usr/bin/trovane"},
      {"empty", "", "\"\""},
      {"percent without quotes", "/opt/100%/trovane", "/opt/100%%/trovane"},
      {"percent inside quotes", "/opt/a b%/t", "\"/opt/a b%%/t\""},
      {"backtick", "/opt/`x`", "\"/opt/\\`x\\`\""},
      {"single quote", "/opt/it's", "\"/opt/it's\""},
      {"tilde", "~/bin/t", "\"~/bin/t\""},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopEntryExec::quotedArgument(c.argument), c.quoted) << c.name;
  // This layer knows nothing of quotes: a line break and a tab become two characters each, and a
  // backslash is doubled.
  EXPECT_EQ(DesktopEntryExec::escapedValue("a\nb\tc\\d"), "a\\nb\\tc\\\\d");
  // A percent sign in the program path puts /usr/bin/env in front of the command. The same sign in
  // a later argument, as in the first check of this test, does not.
  EXPECT_EQ(DesktopEntryExec::value({"/opt/100%/trovane", "x"}), "/usr/bin/env /opt/100%%/trovane x");
}

// The menu entry is written at install time by the build's own rules (cmake/TrovaneDesktopExec.cmake);
// for the same program path they give what the login entry gives.
TEST(DesktopEntryExecTest, TheInstalledMenuEntryQuotesAsTheLoginEntryDoes) {
  const testing::TemporaryFolder folder;
  const auto output = folder.path() / "exec.txt";
  const struct {
    const char* name;
    std::string program;
  } cases[] = {
      {"plain", "/usr/local/bin/trovane"},
      {"space", "/home/me/my apps/bin/trovane"},
      {"percent", "/opt/100%/bin/trovane"},
      {"percent and space", "/opt/a b%/bin/trovane"},
      {"dollar", "/opt/$HOME/bin/trovane"},
      {"backtick", "/opt/`x`/bin/trovane"},
      {"double quote", "/opt/\"q\"/bin/trovane"},
      {"single quote", "/opt/it's/bin/trovane"},
      {"backslash", "/opt/back\\slash/bin/trovane"},
      {"semicolon", "/opt/a;b/bin/trovane"},
      {"tab and line break", "/opt/a\tb\nc/bin/trovane"},
      {"tilde", "~/bin/trovane"},
  };
  for (const auto& c : cases) {
    // Without this, a script run that wrote nothing could pass on the output of the case before.
    std::filesystem::remove(output);
    // The definitions go to cmake as separate arguments with no shell between, so dollars, quotes
    // and line breaks arrive unchanged.
    const std::string program = "program=" + c.program;
    const std::string written = "output=" + output.string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reaches _exit only when cmake could not be started. It then ends at once with 127,
    // without running the rest of the tests a second time, and the parent fails the case.
    if (child == 0) {
      ::execlp("cmake", "cmake", "-D", program.c_str(), "-D", written.c_str(), "-P",
               TROVANE_SOURCE_DIR "/cmake/TrovaneDesktopExec.cmake", nullptr);
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    // The script writes two lines with no line break at the end: the Exec value, then the bare
    // path with value escaping but no quotes.
    EXPECT_EQ(contentsOf(output),
              DesktopEntryExec::value({c.program}) + "\n" + DesktopEntryExec::escapedValue(c.program))
        << c.name;
  }
}

class LaunchAtLoginItemTest : public ::testing::Test {
 protected:
  // The fixture does not create this folder, so registering has to work when it is absent.
  std::filesystem::path autostart() const { return folder.path() / "config" / "autostart"; }
  // Each call builds a new item for the same file, so one item sees what another has written.
  LaunchAtLoginItem item(std::vector<std::string> command = {"/usr/bin/trovane"}) const {
    return LaunchAtLoginItem(autostart(), "com.kelva.trovane.desktop", std::move(command), "com.kelva.trovane");
  }
  testing::TemporaryFolder folder;
};

TEST_F(LaunchAtLoginItemTest, RegisteringWritesOurEntryAndUnregisteringRemovesIt) {
  const auto login = item();
  EXPECT_EQ(login.status(), Status::notRegistered);
  login.registerItem();
  EXPECT_EQ(login.status(), Status::enabled);
  const std::string text = contentsOf(login.path());
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  // The line breaks on both sides make this match a whole line; an Exec line with anything after
  // the path would fail.
  EXPECT_NE(text.find("\nExec=/usr/bin/trovane\n"), std::string::npos);
  // A session's list of start-up programs shows it with our icon and says what it does.
  EXPECT_NE(text.find("\nIcon=com.kelva.trovane\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nComment="), std::string::npos) << text;
  EXPECT_NE(text.find(LaunchAtLoginItem::ownerMark), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(login.path().c_str(), &info), 0);
  // The mask drops the file type bits, leaving read and write for the owner and nothing for
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(autostart()), std::filesystem::directory_iterator()), 1);

  login.unregisterItem();
  EXPECT_FALSE(std::filesystem::exists(login.path()));
  EXPECT_EQ(login.status(), Status::notRegistered);
  // Nothing there: nothing to do.
  EXPECT_NO_THROW(login.unregisterItem());
}

TEST_F(LaunchAtLoginItemTest, AFileThatIsNotOursIsNeitherOverwrittenNorRemoved) {
  std::filesystem::create_directories(autostart());
  // A well-formed entry under exactly our file name, so neither the name nor the format is enough
  // to make a file ours.
  const std::string theirs = "[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/something-else\n";
  std::ofstream(autostart() / "com.kelva.trovane.desktop") << theirs;
  const auto login = item();
  // An occupied path is told apart from a free one, which gives notRegistered.
  EXPECT_EQ(login.status(), Status::notFound);
  EXPECT_THROW(login.registerItem(), std::system_error);
  EXPECT_THROW(login.unregisterItem(), std::system_error);
  EXPECT_EQ(contentsOf(login.path()), theirs);

  // A link in its place is not ours either, and what it points at stays.
  std::filesystem::remove(login.path());
  std::ofstream(folder.path() / "target.desktop") << "x";
  std::filesystem::create_symlink(folder.path() / "target.desktop", login.path());
  EXPECT_EQ(login.status(), Status::notFound);
  EXPECT_THROW(login.unregisterItem(), std::system_error);
  // is_symlink looks at the link itself, so this fails if the link was removed or replaced by a
  // regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(login.path()));
}

TEST_F(LaunchAtLoginItemTest, OurEntryHiddenByTheUserCountsAsOffAndIsOursToRemove) {
  const auto login = item();
  login.registerItem();
  // The line is added at the end and the rest of our entry stays, so the status must come from the
  // content and not from the file being there.
  std::ofstream(login.path(), std::ios::app) << "Hidden=true\n";
  EXPECT_EQ(login.status(), Status::notRegistered);
  // Unlike with a foreign file, registering does not throw here, and the entry counts as enabled
  // again.
  login.registerItem();
  EXPECT_EQ(login.status(), Status::enabled);
}

TEST_F(LaunchAtLoginItemTest, AProgramPathTheExecRulesCannotCarryIsRefused) {
  // An equals sign in the program path is enough for a refusal.
  EXPECT_THROW(item({"/opt/a=b/trovane"}).registerItem(), std::system_error);
  // The byte 0xFF never occurs in UTF-8, so this path is not valid text.
  EXPECT_THROW(item({std::string("/opt/\xff/trovane")}).registerItem(), std::system_error);
  // The refusals come before anything is left at the entry's path.
  EXPECT_FALSE(std::filesystem::exists(item().path()));
}

TEST_F(LaunchAtLoginItemTest, TheEntryStartsTheInstalledProgramWithItsInstalledIcon) {
  const struct {
    const char* name;
    std::map<std::string, std::string, std::less<>> environment;
    // The path under which the process sees itself. Linux adds " (deleted)" to it once the file is
    // gone, and the entry must name the path without that suffix.
    std::string running;
    std::string started;
  } cases[] = {
      {"the program where it runs", {}, "/opt/trovane/bin/trovane", "/opt/trovane/bin/trovane"},
      {"a program replaced by an upgrade while it runs", {}, "/usr/bin/trovane (deleted)", "/usr/bin/trovane"},
      {"an AppImage, not its mounted copy", {{"APPIMAGE", "/home/u/Apps/Trovane.AppImage"}},
       "/tmp/.mount_TrovaXYZ/usr/bin/trovane", "/home/u/Apps/Trovane.AppImage"},
      {"a relative AppImage variable is not trusted", {{"APPIMAGE", "Trovane.AppImage"}}, "/usr/bin/trovane",
       "/usr/bin/trovane"},
  };
  for (const auto& testCase : cases) {
    const FakeEnvironment environment(testCase.environment);
    EXPECT_EQ(LaunchAtLoginItem::programToStart(environment, testCase.running), testCase.started) << testCase.name;
  }

  // The installed drawing by its path when the prefix holds it (the theme may not search that
  // prefix), else the theme name.
  const auto prefix = folder.path() / "prefix";
  // The prefix does not exist yet, so there is no drawing to find and the theme name comes back.
  EXPECT_EQ(LaunchAtLoginItem::iconFor(prefix, "com.kelva.trovane"), "com.kelva.trovane");
  const auto drawing = prefix / "share/icons/hicolor/scalable/apps/com.kelva.trovane.svg";
  std::filesystem::create_directories(drawing.parent_path());
  std::ofstream(drawing) << "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  EXPECT_EQ(LaunchAtLoginItem::iconFor(prefix, "com.kelva.trovane"), drawing.string());
}

// The entry is a valid desktop entry by the reference validator, with a path icon too.
TEST_F(LaunchAtLoginItemTest, TheEntryPassesTheDesktopEntryValidator) {
  if (::access("/usr/bin/desktop-file-validate", X_OK) != 0) {
    GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
  }
  // The second icon is an absolute path with a space in it, and the second round registers over
  // the entry of the first.
  for (const std::string icon : {"com.kelva.trovane", "/opt/my apps/share/icons/trovane.svg"}) {
    const LaunchAtLoginItem login(autostart(), "com.kelva.trovane.desktop", {"/opt/my apps/bin/trovane"}, icon);
    login.registerItem();
    // popen reads standard output alone, so the redirection is needed to catch messages on the
    // error output. The single quotes hold as long as the path contains none.
    const std::string command = "/usr/bin/desktop-file-validate '" + login.path().string() + "' 2>&1";
    FILE* validator = ::popen(command.c_str(), "r");
    ASSERT_NE(validator, nullptr);
    std::string output;
    char buffer[512];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, validator)) output.append(buffer, count);
    EXPECT_EQ(::pclose(validator), 0) << output << contentsOf(login.path());
    // Any message fails the test, even when the exit status is 0.
    EXPECT_EQ(output, "") << contentsOf(login.path());
  }
}

// A real launcher runs the entry: the program and its arguments arrive exactly as given, however
// odd the folder it lives in.
TEST_F(LaunchAtLoginItemTest, ALauncherRunsTheEntryWithTheExactArguments) {
  if (::access("/usr/bin/gio", X_OK) != 0) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
  // One folder name gathers a space, dollar, backticks, percent sign, single quotes and a
  // backslash. The percent sign also brings in the /usr/bin/env form of the command.
  const auto programFolder = folder.path() / "my app $HOME `x` 100% 'q' back\\slash";
  std::filesystem::create_directories(programFolder);
  const auto program = programFolder / "argv.sh";
  const auto output = folder.path() / "argv.txt";
  // The script writes its own path and its arguments one per line to a .part file and then renames
  // it, so the output file appears only when it is complete.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" << output.string() << ".part\"\nmv \""
                         << output.string() << ".part\" \"" << output.string() << "\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  const std::vector<std::string> command{program.string(), "two words", "dollar $HOME", "quote \" q", "100%", "tick`"};
  const auto login = item(command);
  login.registerItem();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl("/usr/bin/gio", "gio", "launch", login.path().c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << contentsOf(login.path());
  // The launcher may return before the script has finished, so its exit status alone does not mean
  // that the output is there.
  ASSERT_TRUE(e2e::waitUntil(e2e::programDeadline, [&] { return std::filesystem::exists(output); }));
  std::string expected;
  // The program path is the first item of the command and matches the $0 that the script prints
  // first.
  for (const auto& argument : command) expected += argument + "\n";
  EXPECT_EQ(contentsOf(output), expected) << contentsOf(login.path());
}

}  // namespace
}  // namespace trovane
