// Local clients that flood the program's instance socket with connections and say nothing, while
// the program may hold only 64 descriptors (`ulimit -n 64`): the hot key keeps showing and hiding
// the shelf all along, the program never comes near its limit, and once the flood ends its silent
// connections are gone and a second launch is heard again.

#include "tests/e2e/support/HotKeySummon.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr rlim_t descriptorLimit = 64;

// How many descriptors the process holds now.
std::size_t descriptorsOf(pid_t pid) {
  std::error_code error;
  std::size_t count = 0;
  for (fs::directory_iterator entry(fs::path("/proc") / std::to_string(pid) / "fd", error), end; !error && entry != end;
       entry.increment(error)) {
    ++count;
  }
  return count;
}

// The program's socket in its runtime folder, once it listens.
std::optional<fs::path> instanceSocket(const fs::path& runtime, pid_t pid) {
  std::optional<fs::path> found;
  waitUntil(programDeadline, [&] {
    std::error_code error;
    for (fs::recursive_directory_iterator entry(runtime, error), end; !error && entry != end; entry.increment(error)) {
      if (entry->path().filename() == std::to_string(pid) + ".socket") found = entry->path();
    }
    return found.has_value();
  });
  return found;
}

// Keeps as many silent connections to `socket` open as the program takes, on a thread of its own,
// until it goes; each one the program lets go is replaced at once.
class Flood {
 public:
  explicit Flood(fs::path socket) : socket_(std::move(socket)), thread_([this] { run(); }) {}
  ~Flood() {
    stop_ = true;
    thread_.join();
  }
  std::size_t connectionsMade() const { return made_; }

 private:
  void run() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
    std::vector<int> open;
    while (!stop_) {
      while (open.size() < 300) {
        const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (peer < 0) break;
        if (::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
          ::close(peer);
          break;
        }
        open.push_back(peer);
        ++made_;
      }
      std::vector<pollfd> watched;
      for (const int peer : open) watched.push_back({peer, POLLIN, 0});
      ::poll(watched.data(), watched.size(), 5);
      std::erase_if(open, [&](int peer) {
        const auto at = std::find_if(watched.begin(), watched.end(), [&](const pollfd& each) { return each.fd == peer; });
        if (at == watched.end() || at->revents == 0) return false;
        ::close(peer);
        return true;
      });
    }
    for (const int peer : open) ::close(peer);
  }

  fs::path socket_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> made_{0};
  std::thread thread_;
};

TEST(InstanceSocketFloodTest, AFloodUnderALowDescriptorLimitLeavesTheHotKeyWorking) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  writeGuideDone(folder, TROVANE_MAIN_BUNDLE_ID);
  XTestInput input(x.display());
  input.moveTo(700, 300);
  std::unique_ptr<TrovaneProgram> trovane;
  {
    // The program inherits the limit, as from a shell's `ulimit -n 64`.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit low = before;
    low.rlim_cur = descriptorLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    trovane = std::make_unique<TrovaneProgram>(
        folder, TrovaneProgram::Options{.display = x.display(), .qa = false, .environment = {{"LANGUAGE", "ko"}}});
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  }
  const auto log = [&] { return trovane->process().standardError(); };
  ASSERT_TRUE(trovane->waitForReady()) << log();
  ASSERT_TRUE(trovane->process().waitForErrorOutput("Shelf-summon hotkey registered key=F6", programDeadline)) << log();
  const pid_t pid = trovane->process().pid();
  const auto socket = instanceSocket(trovane->runtimeFolder(), pid);
  ASSERT_TRUE(socket) << log();
  const WindowTree windows(x.display());
  ASSERT_TRUE(toggleShelf(input, windows, true)) << log();
  ASSERT_TRUE(toggleShelf(input, windows, false)) << log();
  const std::size_t calm = descriptorsOf(pid);

  std::size_t most = 0;
  {
    const Flood flood(*socket);
    // More than the listener's backlog and every connection the program may hold: it has taken
    // connections and let them go, and holds all it may.
    ASSERT_TRUE(waitUntil(programDeadline, [&] { return flood.connectionsMade() > 200; })) << log();
    // The shelf shown and hidden over and over, each time resized and drawn, while the flood goes on.
    for (int round = 0; round < 6; ++round) {
      most = std::max(most, descriptorsOf(pid));
      ASSERT_TRUE(toggleShelf(input, windows, round % 2 == 0)) << "round " << round << "\n" << log();
    }
    most = std::max(most, descriptorsOf(pid));
  }
  EXPECT_LE(most + 8, descriptorLimit) << "calm " << calm;

  // The silent connections are let go at their deadlines; the program is as it was.
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return descriptorsOf(pid) <= calm + 1; }))
      << descriptorsOf(pid) << " descriptors, calm " << calm;
  ASSERT_TRUE(toggleShelf(input, windows, true)) << log();
  ASSERT_TRUE(toggleShelf(input, windows, false)) << log();
  // A second launch is heard: the first shows its shelf.
  TrovaneProgram second(folder, {.display = x.display(), .qa = false, .name = "second", .environment = {{"LANGUAGE", "ko"}}});
  EXPECT_TRUE(second.process().waitForExit(programDeadline));
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return shelfViewable(windows); })) << log();
}

}  // namespace
}  // namespace trovane::e2e
