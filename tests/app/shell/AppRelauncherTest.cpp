/*
 * Checks both the command that reopens the program and the shell script inside it. The first tests
 * look at the arguments, the choice of target and the order of starting and quitting, with the
 * helper's start replaced by a function. The later ones run the real script against a forked sleep
 * process and read the files that its target leaves behind. Their target renames its main output
 * into place last, so once that file exists the others are complete too.
 */
#include "app/shell/AppRelauncher.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeLogger.h"
#include "platform/posix/DetachedProcess.h"
#include "platform/posix/ProcProcessTable.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace trovane {
namespace {

using trovane::testing::TemporaryFolder;

// A file that cannot be opened reads as empty text, so a missing file shows up as a failed
// comparison.
std::string content(const std::filesystem::path& file) {
  std::ifstream stream(file);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

// Looks every 10 ms on a steady clock, which changes to the system time do not affect. Tests also
// use it with a short limit to show that a file does not appear.
bool waitForFile(const std::filesystem::path& file, std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(AppRelauncherTest, TheHelperCommandCarriesEveryValueAsOneArgument) {
  // Quotes, spaces and $(reboot) have to arrive unchanged. Each value is an argument of its own
  // and never part of the script's text, so the shell does not interpret it.
  const auto command = AppRelauncher::command(4242, "98765", "/opt/My \"Apps\"/trovane",
                                              {"--trovane-qa-root", "/tmp/a b", "$(reboot)"});
  EXPECT_EQ(command.executable, "/bin/sh");
  EXPECT_EQ(command.arguments,
            (std::vector<std::string>{"/bin/sh", "-c", std::string(AppRelauncher::script), "trovane-relaunch", "4242",
                                      "98765", "/opt/My \"Apps\"/trovane", "--trovane-qa-root", "/tmp/a b",
                                      "$(reboot)"}));
  // Without arguments to pass on, the target alone.
  EXPECT_EQ(AppRelauncher::command(7, "1", "/usr/bin/trovane", {}).arguments.back(), "/usr/bin/trovane");
  // It polls every 0.2 seconds, not faster.
  EXPECT_NE(AppRelauncher::script.find("/bin/sleep 0.2;"), std::string_view::npos);
}

TEST(AppRelauncherTest, TheTargetIsTheAppImageWhenThereIsOne) {
  FakeEnvironment environment;
  EXPECT_EQ(AppRelauncher::target(environment, "/usr/bin/trovane"), "/usr/bin/trovane");
  // A relative path does not count as an AppImage; only an absolute one replaces the executable.
  environment.set("APPIMAGE", "relative.AppImage");
  EXPECT_EQ(AppRelauncher::target(environment, "/usr/bin/trovane"), "/usr/bin/trovane");
  environment.set("APPIMAGE", "/home/u/Trovane.AppImage");
  EXPECT_EQ(AppRelauncher::target(environment, "/usr/bin/trovane"), "/home/u/Trovane.AppImage");
}

TEST(AppRelauncherTest, RelaunchStartsTheHelperForThisProcessThenQuits) {
  FakeLogger logger;
  int terminations = 0;
  std::optional<AppRelauncher::Command> started;
  EXPECT_TRUE(AppRelauncher::relaunch(FakeEnvironment(), logger, [&] { ++terminations; },
                                      [&](const AppRelauncher::Command& command) {
                                        started = command;
                                        return std::error_code();
                                      }));
  EXPECT_EQ(terminations, 1);
  ASSERT_TRUE(started);
  const auto own = ProcProcessTable().arguments(::getpid()).value();
  // Seven fixed entries come first, up to the target, followed by this process's own arguments
  // without its name. The assertion protects the indexing below.
  ASSERT_GE(started->arguments.size(), 7u + own.size() - 1);
  EXPECT_EQ(started->arguments[4], std::to_string(::getpid()));
  EXPECT_FALSE(started->arguments[5].empty());
  EXPECT_EQ(started->arguments[6], std::filesystem::read_symlink("/proc/self/exe"));
  EXPECT_EQ(std::vector<std::string>(started->arguments.begin() + 7, started->arguments.end()),
            std::vector<std::string>(own.begin() + 1, own.end()));
  EXPECT_EQ(logger.lines().back().text, "Relaunching Trovane after this process exits");

  // With a failing start the counter has to stay at 1, so the program keeps running when no helper
  // is there to reopen it.
  EXPECT_FALSE(AppRelauncher::relaunch(FakeEnvironment(), logger, [&] { ++terminations; },
                                       [](const AppRelauncher::Command&) {
                                         return std::make_error_code(std::errc::no_such_file_or_directory);
                                       }));
  EXPECT_EQ(terminations, 1);
  EXPECT_EQ(logger.lines().back().level, LogLevel::error);
  // rfind from position 0 can match only at the start, which leaves the system's own error text
  // after the prefix open.
  EXPECT_EQ(logger.lines().back().text.rfind("Relaunch helper failed to start: ", 0), 0u);
}

// The real helper, waiting for a real process of ours.
class RelaunchHelperTest : public ::testing::Test {
 protected:
  ~RelaunchHelperTest() override {
    // The check matters because kill with -1 would signal every process it may reach. A child that
    // the test has already killed is still a zombie and is collected here.
    if (waiting_ > 0) {
      ::kill(waiting_, SIGKILL);
      ::waitpid(waiting_, nullptr, 0);
    }
  }

  // A process that runs until killed.
  pid_t startWaitingProcess() {
    waiting_ = ::fork();
    // The child becomes sleep. If that fails it leaves through _exit, which skips the exit
    // handlers and buffers copied from the test process.
    if (waiting_ == 0) {
      ::execl("/bin/sleep", "sleep", "600", nullptr);
      ::_exit(127);
    }
    return waiting_;
  }
  std::string startTicksOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    return std::to_string(ProcProcessTable::parseStat(line).value().startTicks);
  }
  // A target that writes its arguments, its descriptors and its session, then the file `out`.
  AppRelauncher::Command helperFor(pid_t pid, const std::string& startTicks, int descriptor = 99) {
    // For the inner shell the output path is $0 and the remaining values are "$@". Field 6 of the
    // stat line is the session; cutting at spaces works because the shell's name contains none.
    return AppRelauncher::command(
        pid, startTicks, "/bin/sh",
        {"-c",
         "if [ -e /proc/$$/fd/" + std::to_string(descriptor) +
             " ]; then echo open; else echo closed; fi > \"$0.fds\"; cut -d' ' -f6 /proc/$$/stat > \"$0.session\"; "
         "printf '%s\\n' \"$@\" > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"",
         (folder_.path() / "out").string(), "--trovane-qa-root", "/tmp/a b"});
  }

  TemporaryFolder folder_;
  pid_t waiting_ = -1;
};

TEST_F(RelaunchHelperTest, StartsTheTargetOnceTheProcessIsAZombieDetachedAndWithoutOurDescriptors) {
  const pid_t pid = startWaitingProcess();
  // A descriptor of ours that is not close-on-exec must not reach the helper either.
  const int opened = ::open("/dev/null", O_RDONLY);
  // Takes the lowest free descriptor from 50 up and clears close-on-exec on it, so only the
  // helper's start itself can keep it from being inherited.
  const int leaky = ::fcntl(opened, F_DUPFD, 50);
  ::close(opened);
  ASSERT_GE(leaky, 50);
  const auto helper = helperFor(pid, startTicksOf(pid), leaky);
  // A std::error_code is false on success, so this asserts that the helper was started.
  ASSERT_FALSE(DetachedProcess::start(helper.executable, helper.arguments));
  ::close(leaky);

  const auto out = folder_.path() / "out";
  // Still waiting while the process runs: no output appears as long as we look.
  EXPECT_FALSE(waitForFile(out, std::chrono::seconds(1)));
  // Ended but never collected: a zombie counts as ended.
  ::kill(pid, SIGKILL);
  // The test has not waited for the child, so its entry in the process table remains. A script
  // that checked only for the pid would wait on.
  ASSERT_TRUE(waitForFile(out));
  EXPECT_EQ(content(out), "--trovane-qa-root\n/tmp/a b\n");
  EXPECT_EQ(content(folder_.path() / "out.fds"), "closed\n");
  EXPECT_NE(std::stoi(content(folder_.path() / "out.session")), ::getsid(0));
}

TEST_F(RelaunchHelperTest, DoesNotWaitForAProcessThatOnlyHasTheOldPid) {
  const pid_t pid = startWaitingProcess();
  // The start time of 1 does not fit the sleeping process, so the helper has to take it for a
  // newer process with a reused pid and start the target while it still runs.
  const auto helper = helperFor(pid, "1");
  ASSERT_FALSE(DetachedProcess::start(helper.executable, helper.arguments));
  EXPECT_TRUE(waitForFile(folder_.path() / "out"));
}

TEST(DetachedProcessTest, ReportsAProgramThatCannotBeExecuted) {
  // The failure to execute has to come back to the caller as an error code; relaunching relies on
  // that to decide whether to quit.
  EXPECT_EQ(DetachedProcess::start("/nonexistent/program", {"/nonexistent/program"}),
            std::make_error_code(std::errc::no_such_file_or_directory));
}

}  // namespace
}  // namespace trovane
