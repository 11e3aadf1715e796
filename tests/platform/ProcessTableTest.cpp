/*
 * Runs the process table contract twice, over real processes read from /proc and over a fake
 * table, and then tests the /proc parsers on fixed text. The real probe forks shells under a name
 * of its own and waits until /proc shows them in the wanted state before it answers a pid. It
 * keeps the pids and pipe ends it still owes a cleanup, and its destructor settles them. The fake
 * probe gets the same effects by editing its table.
 */
#include "platform/fake/FakeProcessTable.h"
#include "platform/posix/ProcProcessTable.h"
#include "tests/platform/ProcessTableContract.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace trovane {
namespace {

using trovane::testing::ProcessTableProbe;
using trovane::testing::TemporaryFolder;

// Real processes: a shell under a name of our own (a link to /bin/sh), kept waiting on a pipe.
class ProcProcessTableProbe final : public ProcessTableProbe {
 public:
  // The kernel takes a process's command name from the file name it was started by, so the link
  // makes the shell findable under our name.
  ProcProcessTableProbe() {
    std::filesystem::create_symlink("/bin/sh", program());
  }
  // Ends and collects what a test left over, zombies included: SIGKILL does nothing to a zombie,
  // but waitpid removes it.
  ~ProcProcessTableProbe() override {
    for (const pid_t pid : children_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    for (const int writer : writers_) ::close(writer);
  }

  ProcessTable& table() override { return table_; }
  // Longer than a command name: the table cuts it as the kernel does.
  std::string executableName() const override { return "trovane-contract-shell"; }

  // The shell runs "read line" and blocks there. "contract" becomes its $0 and the extra arguments
  // its positional parameters, so they stand last in the command line without the shell acting on
  // them.
  std::int32_t start(const std::vector<std::string>& extraArguments) override {
    int input[2];
    // Close-on-exec keeps both pipe ends out of the programs started here; the child gets its
    // input only through the copy that dup2 makes.
    if (::pipe2(input, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    std::vector<std::string> arguments = {program().string(), "-c", "read line", "contract"};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    const pid_t pid = spawn(arguments, input[0]);
    ::close(input[0]);
    // The write end stays open for as long as the shell should run: closing it would end the read,
    // and the shell with it.
    writers_.push_back(input[1]);
    // Right after the fork the child still carries the test program's name, so a lookup by name
    // could miss it until the exec has happened.
    waitForState(pid, [](char state) { return state != 'Z'; });
    return pid;
  }
  std::int32_t startZombie() override {
    const pid_t pid = spawn({program().string(), "-c", "exit 0"}, -1);
    // Nobody waits for this child, so it stays a zombie until the destructor.
    waitForState(pid, [](char state) { return state == 'Z'; });
    return pid;
  }
  void end(std::int32_t pid) override {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Once collected, the pid may be given to another process, which the destructor must not kill.
    std::erase(children_, pid);
  }

 private:
  std::filesystem::path program() const { return folder_.path() / executableName(); }

  // The argv pointers refer to the caller's strings and are built before the fork, which leaves
  // the child little to do before execve.
  pid_t spawn(const std::vector<std::string>& arguments, int input) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The copy on descriptor 0 does not inherit close-on-exec, so it survives execve.
      if (input >= 0) ::dup2(input, 0);
      char variable[] = "TROVANE_CONTRACT=yes";
      // This replaces the inherited environment: the child sees this one variable only.
      char* environment[] = {variable, nullptr};
      ::execve(argv[0], argv.data(), environment);
      ::_exit(127);
    }
    children_.push_back(pid);
    return pid;
  }

  // Waits until the child runs our program (its command name is ours) in a state that `wanted`.
  template <typename Wanted>
  void waitForState(pid_t pid, Wanted wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // Opened anew on each pass to get the current state. When the file cannot be read, the line
      // stays empty and the loop tries again until the deadline.
      std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      std::getline(file, line);
      const auto fields = ProcProcessTable::parseStat(line);
      if (fields && fields->commandName == ProcessTable::commandName(executableName()) && wanted(fields->state)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // FAIL returns from a void function only, so the failure is recorded here while the caller
    // goes on and still answers the pid.
    FAIL() << "process " << pid << " never reached the expected state";
  }

  TemporaryFolder folder_;
  ProcProcessTable table_;
  std::vector<pid_t> children_;
  std::vector<int> writers_;
};

struct ProcProcessTableFactory {
  static std::string unavailable() { return std::filesystem::exists("/proc/self/stat") ? "" : "no /proc"; }
  static std::unique_ptr<ProcessTableProbe> make() { return std::make_unique<ProcProcessTableProbe>(); }
};

class FakeProcessTableProbe final : public ProcessTableProbe {
 public:
  // The contract looks up the current process first, so the table needs an entry for it. Its start
  // time of 10.0 lies before the 20.0 of the processes started later.
  FakeProcessTableProbe() { table_.add({table_.currentProcessIdentifier(), 1000, "tests", 10.0}); }
  ProcessTable& table() override { return table_; }
  std::string executableName() const override { return "trovane-contract-shell"; }
  std::int32_t start(const std::vector<std::string>& extraArguments) override {
    std::vector<std::string> arguments = {"/tmp/" + executableName()};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    // The first process gets pid 501. The name passes through commandName because the contract
    // expects it cut as in the real table.
    table_.add({++lastPid_, 1000, ProcessTable::commandName(executableName()), 20.0}, arguments,
               std::vector<std::string>{"HOME=/home/u", "TROVANE_CONTRACT=yes"});
    return lastPid_;
  }
  std::int32_t startZombie() override {
    const std::int32_t pid = start({});
    table_.makeZombie(pid);
    return pid;
  }
  void end(std::int32_t pid) override { table_.remove(pid); }

 private:
  FakeProcessTable table_;
  std::int32_t lastPid_ = 500;
};

struct FakeProcessTableFactory {
  static std::string unavailable() { return ""; }
  static std::unique_ptr<ProcessTableProbe> make() { return std::make_unique<FakeProcessTableProbe>(); }
};

}  // namespace

namespace testing {
// The suite is defined in trovane::testing, and gtest needs it instantiated in that same
// namespace.
INSTANTIATE_TYPED_TEST_SUITE_P(Proc, ProcessTableContract, ProcProcessTableFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, ProcessTableContract, FakeProcessTableFactory);
}  // namespace testing

namespace {

TEST(ProcProcessTableTest, ReadsStatLinesWhoseNameHoldsBlanksAndParentheses) {
  // The name runs from the first opening parenthesis to the last closing one, so blanks and
  // parentheses inside it do not shift the later fields. The start time is the 22nd field, here
  // 987654.
  const std::string line = "4242 (a) (b c)) S 1 4242 4242 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 987654 1 2 3";
  const auto fields = ProcProcessTable::parseStat(line);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->commandName, "a) (b c)");
  EXPECT_EQ(fields->state, 'S');
  EXPECT_EQ(fields->startTicks, 987654u);

  EXPECT_FALSE(ProcProcessTable::parseStat("4242 no name S 1"));
  // The name is fine here, but the line ends before the start time.
  EXPECT_FALSE(ProcProcessTable::parseStat("4242 (short) S 1 2 3"));
}

TEST(ProcProcessTableTest, TakesTheEffectiveUserFromTheUidLine) {
  // The Uid line gives the real user first and the effective one second: 1000 and 0 here, so 0 is
  // the answer.
  EXPECT_EQ(ProcProcessTable::parseEffectiveUserId("Name:\tx\nUid:\t1000\t0\t0\t0\nGid:\t5\t5\t5\t5\n"), 0u);
  EXPECT_EQ(ProcProcessTable::parseEffectiveUserId("Uid:\t7 1001 7 7\n"), 1001u);
  EXPECT_FALSE(ProcProcessTable::parseEffectiveUserId("Name:\tx\n"));
}

TEST(ProcProcessTableTest, SplitsTheCommandLineAtEachNul) {
  using namespace std::string_literals;
  // The s suffix keeps the NULs inside the literal. Two NULs in a row give an empty argument,
  // while the last NUL only ends "x y" and adds nothing.
  EXPECT_EQ(ProcProcessTable::parseCommandLine("/bin/trovane\0--trovane-qa-root\0\0x y\0"s),
            (std::vector<std::string>{"/bin/trovane", "--trovane-qa-root", "", "x y"}));
  EXPECT_TRUE(ProcProcessTable::parseCommandLine("").empty());
}

}  // namespace
}  // namespace trovane
