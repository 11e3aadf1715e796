#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeInstanceChannel.h"
#include "platform/posix/UnixSocketInstanceChannel.h"
#include "tests/platform/InstanceChannelContract.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace trovane {
namespace {

using trovane::testing::InstanceChannelProbe;
using trovane::testing::receivedMessages;
using trovane::testing::TemporaryFolder;

class UnixSocketInstanceChannelProbe final : public InstanceChannelProbe {
 public:
  std::unique_ptr<InstanceChannel> makeInstance() override {
    return std::make_unique<UnixSocketInstanceChannel>(folder(), "instance" + std::to_string(++count_));
  }
  std::filesystem::path folder() const { return runtime_.path() / "com.example.app"; }

 private:
  TemporaryFolder runtime_;
  int count_ = 0;
};

struct UnixSocketInstanceChannelFactory {
  static std::string unavailable() { return ""; }
  static std::unique_ptr<InstanceChannelProbe> make() { return std::make_unique<UnixSocketInstanceChannelProbe>(); }
};

class FakeInstanceChannelProbe final : public InstanceChannelProbe {
 public:
  std::unique_ptr<InstanceChannel> makeInstance() override { return std::make_unique<FakeInstanceChannel>(bus_); }

 private:
  std::shared_ptr<FakeInstanceChannel::Bus> bus_ = std::make_shared<FakeInstanceChannel::Bus>();
};

struct FakeInstanceChannelFactory {
  static std::string unavailable() { return ""; }
  static std::unique_ptr<InstanceChannelProbe> make() { return std::make_unique<FakeInstanceChannelProbe>(); }
};

}  // namespace

namespace testing {
INSTANTIATE_TYPED_TEST_SUITE_P(UnixSocket, InstanceChannelContract, UnixSocketInstanceChannelFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, InstanceChannelContract, FakeInstanceChannelFactory);
}  // namespace testing

namespace {

class UnixSocketInstanceChannelTest : public ::testing::Test {
 protected:
  std::filesystem::path folder() const { return runtime_.path() / "com.example.app"; }
  TemporaryFolder runtime_;
};

TEST_F(UnixSocketInstanceChannelTest, ListensInAPrivateFolderOfTheRuntimeFolderOnACloseOnExecSocket) {
  FakeEnvironment environment;
  EXPECT_FALSE(UnixSocketInstanceChannel::folder(environment, "com.example.app"));
  environment.set("XDG_RUNTIME_DIR", "run");
  EXPECT_FALSE(UnixSocketInstanceChannel::folder(environment, "com.example.app"));
  environment.set("XDG_RUNTIME_DIR", "/run/user/7");
  EXPECT_EQ(UnixSocketInstanceChannel::folder(environment, "com.example.app"),
            std::filesystem::path("/run/user/7/com.example.app"));

  ::mkdir(folder().c_str(), 0755);
  {
    UnixSocketInstanceChannel channel(folder(), "one");
    ASSERT_TRUE(channel.listen({"m"}));
    struct stat status {};
    ASSERT_EQ(::lstat(folder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(::lstat(channel.socketPath().c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 077, 0u);
    EXPECT_TRUE(::fcntl(channel.descriptor(), F_GETFD) & FD_CLOEXEC);
  }
  // Gone with the instance.
  EXPECT_FALSE(std::filesystem::exists(folder() / "one.socket"));
}

TEST_F(UnixSocketInstanceChannelTest, RefusesAFolderThatIsALink) {
  std::filesystem::create_directory(runtime_.path() / "elsewhere");
  std::filesystem::create_directory_symlink(runtime_.path() / "elsewhere", folder());
  UnixSocketInstanceChannel channel(folder(), "one");
  EXPECT_FALSE(channel.listen({"m"}));
  EXPECT_TRUE(std::filesystem::is_empty(runtime_.path() / "elsewhere"));
}

TEST_F(UnixSocketInstanceChannelTest, TakesConnectionsOnlyFromItsOwnUser) {
  EXPECT_TRUE(UnixSocketInstanceChannel::acceptsPeer(1000, 1000));
  EXPECT_FALSE(UnixSocketInstanceChannel::acceptsPeer(0, 1000));
  EXPECT_FALSE(UnixSocketInstanceChannel::acceptsPeer(1001, 1000));
}

// A process of another user that reaches the socket (here the folder is opened up on purpose)
// is not heard; one of our own user is.
TEST_F(UnixSocketInstanceChannelTest, DropsWhatAProcessOfAnotherUserSends) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  UnixSocketInstanceChannel receiver(folder(), "receiver");
  ASSERT_TRUE(receiver.listen({"m"}));
  ::chmod(runtime_.path().c_str(), 0711);
  ::chmod(folder().c_str(), 0711);
  ::chmod(receiver.socketPath().c_str(), 0777);
  const auto sendAs = [&](uid_t user) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (user != 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(2);
      const int connection = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, receiver.socketPath().c_str());
      if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
      ::_exit(::write(connection, "m\n", 2) == 2 ? 0 : 4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(sendAs(65534), 0) << "the other user could not reach the socket";
  EXPECT_TRUE(receivedMessages(receiver, 1).empty());
  ASSERT_EQ(sendAs(0), 0);
  EXPECT_EQ(receivedMessages(receiver, 1), std::vector<std::string>{"m"});
}

TEST_F(UnixSocketInstanceChannelTest, IgnoresALineTooLongOrNeverEndedAndASocketLeftBehind) {
  UnixSocketInstanceChannel receiver(folder(), "receiver");
  ASSERT_TRUE(receiver.listen({"m"}));
  // A socket file nobody listens on any more (its instance died): posting removes it.
  const auto stale = folder() / "stale.socket";
  {
    const int left = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, stale.c_str());
    ASSERT_EQ(::bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(left);
  }
  const auto sendRaw = [&](const std::string& bytes) {
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, receiver.socketPath().c_str());
    ASSERT_EQ(::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::write(connection, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(connection);
  };
  sendRaw(std::string(UnixSocketInstanceChannel::maximumMessageLength + 10, 'm') + "\n");
  sendRaw("m");
  sendRaw("m\n");
  EXPECT_EQ(receivedMessages(receiver, 2), std::vector<std::string>{"m"});

  UnixSocketInstanceChannel sender(folder(), "sender");
  sender.post("m");
  EXPECT_EQ(receivedMessages(receiver, 1), std::vector<std::string>{"m"});
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(stale)));
}

// Peers that do not behave: the receiver does only what is ready on each call and never waits.
class HostileInstancePeerTest : public UnixSocketInstanceChannelTest {
 protected:
  ~HostileInstancePeerTest() override {
    for (const int peer : peers_) ::close(peer);
  }

  // A peer connected to `receiver`'s socket that has sent nothing yet.
  int connectPeer(const UnixSocketInstanceChannel& receiver) {
    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, receiver.socketPath().c_str());
    EXPECT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    peers_.push_back(peer);
    return peer;
  }

  static void send(int peer, std::string_view bytes) {
    ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }

  // Whether the receiver has closed `peer`'s connection (the peer reads the end of the stream).
  static bool closedByReceiver(int peer) {
    pollfd readable{peer, POLLIN, 0};
    char byte = 0;
    return ::poll(&readable, 1, 0) == 1 && ::recv(peer, &byte, 1, MSG_DONTWAIT) == 0;
  }

  // Receives, each time the channel is readable, until `done` holds or two seconds have passed.
  static std::vector<std::string> receiveUntil(UnixSocketInstanceChannel& receiver, const std::function<bool()>& done) {
    std::vector<std::string> received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      pollfd readable{receiver.descriptor(), POLLIN, 0};
      ::poll(&readable, 1, 20);
      receiver.receive([&](const std::string& message) { received.push_back(message); });
    }
    return received;
  }

  std::vector<int> peers_;
};

TEST_F(HostileInstancePeerTest, SilentPeersDoNotHoldUpAMessageAndAreDroppedAtTheirDeadline) {
  // A deadline far longer than the contract's half second of listening: a receiver that waited
  // for a silent peer could not hear the real message in time.
  UnixSocketInstanceChannel receiver(folder(), "receiver", {.messageDeadline = std::chrono::seconds(30)});
  ASSERT_TRUE(receiver.listen({"app.launched"}));
  for (int i = 0; i < 20; ++i) connectPeer(receiver);
  const int halfSent = connectPeer(receiver);
  send(halfSent, "app.lau");
  UnixSocketInstanceChannel sender(folder(), "sender");
  sender.post("app.launched");
  EXPECT_EQ(receivedMessages(receiver, 1), std::vector<std::string>{"app.launched"});
  EXPECT_EQ(receiver.openConnectionCount(), 21u);
  for (const int peer : peers_) EXPECT_FALSE(closedByReceiver(peer));

  UnixSocketInstanceChannel hurried(folder(), "hurried", {.messageDeadline = std::chrono::milliseconds(50)});
  ASSERT_TRUE(hurried.listen({"app.launched"}));
  const int silent = connectPeer(hurried);
  const int slow = connectPeer(hurried);
  send(slow, "app.");
  // Nothing but the deadline's timer wakes the receiver up to drop them.
  const auto received = receiveUntil(hurried, [&] { return hurried.openConnectionCount() == 0 && closedByReceiver(silent); });
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(hurried.openConnectionCount(), 0u);
  EXPECT_TRUE(closedByReceiver(slow));
}

TEST_F(HostileInstancePeerTest, ASlowPeerIsHeardWhenItsLineIsComplete) {
  UnixSocketInstanceChannel receiver(folder(), "receiver");
  ASSERT_TRUE(receiver.listen({"app.launched"}));
  const int peer = connectPeer(receiver);
  send(peer, "app.lau");
  EXPECT_TRUE(receiveUntil(receiver, [&] { return receiver.openConnectionCount() == 1; }).empty());
  send(peer, "nch");
  send(peer, "ed\n");
  EXPECT_EQ(receivedMessages(receiver, 1), std::vector<std::string>{"app.launched"});
  EXPECT_EQ(receiver.openConnectionCount(), 0u);
}

TEST_F(HostileInstancePeerTest, AnOversizedMessageIsCutOffAndTheNextOneHeard) {
  UnixSocketInstanceChannel receiver(folder(), "receiver");
  ASSERT_TRUE(receiver.listen({"m"}));
  const int peer = connectPeer(receiver);
  send(peer, std::string(64 * 1024, 'm'));
  const auto received = receiveUntil(receiver, [&] { return closedByReceiver(peer); });
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(closedByReceiver(peer));
  EXPECT_EQ(receiver.openConnectionCount(), 0u);
  const int next = connectPeer(receiver);
  send(next, "m\n");
  EXPECT_EQ(receivedMessages(receiver, 1), std::vector<std::string>{"m"});
}

TEST_F(HostileInstancePeerTest, AFloodOfConnectionsIsTakenAFewAtATimeAndKeepsFewOpen) {
  const UnixSocketInstanceChannel::Limits limits{
      .acceptsPerReceive = 8, .openConnections = 32, .messageDeadline = std::chrono::seconds(30)};
  UnixSocketInstanceChannel receiver(folder(), "receiver", limits);
  ASSERT_TRUE(receiver.listen({"app.launched"}));
  for (int i = 0; i < 100; ++i) connectPeer(receiver);
  receiver.receive([](const std::string&) { ADD_FAILURE() << "a silent peer delivered something"; });
  EXPECT_EQ(receiver.openConnectionCount(), limits.acceptsPerReceive);

  std::size_t mostOpen = 0;
  const auto everyPeerTaken = [&] {
    mostOpen = std::max(mostOpen, receiver.openConnectionCount());
    pollfd waiting{receiver.descriptor(), POLLIN, 0};
    return receiver.openConnectionCount() == limits.openConnections && ::poll(&waiting, 1, 0) == 0;
  };
  EXPECT_TRUE(receiveUntil(receiver, everyPeerTaken).empty());
  EXPECT_EQ(mostOpen, limits.openConnections);
  // The oldest were let go to make room; the newest are still being waited for.
  std::size_t closed = 0;
  for (const int peer : peers_) closed += closedByReceiver(peer) ? 1 : 0;
  EXPECT_EQ(closed, 100u - limits.openConnections);
  UnixSocketInstanceChannel sender(folder(), "sender");
  sender.post("app.launched");
  EXPECT_EQ(receivedMessages(receiver, 1), std::vector<std::string>{"app.launched"});
}

// While it lives, the process may open `room` descriptors beyond those it holds.
class DescriptorRoom {
 public:
  explicit DescriptorRoom(rlim_t room) {
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &before_), 0);
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = before_;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree) + room;
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  }
  ~DescriptorRoom() { EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &before_), 0); }
  DescriptorRoom(const DescriptorRoom&) = delete;
  DescriptorRoom& operator=(const DescriptorRoom&) = delete;

 private:
  rlimit before_{};
};

// However many local clients connect and stay silent, the process keeps its reserve of
// descriptors: a connection that would leave fewer free is closed at once and the listener rests;
// the connections it took are closed at their deadline, and once the flood is over a real message
// is heard.
TEST_F(HostileInstancePeerTest, AFloodLeavesTheProcessItsReserveOfDescriptors) {
  const UnixSocketInstanceChannel::Limits limits{.messageDeadline = std::chrono::milliseconds(100),
                                                 .acceptPause = std::chrono::milliseconds(50),
                                                 .shortageQuiet = std::chrono::hours(1)};
  UnixSocketInstanceChannel receiver(folder(), "receiver", limits);
  ASSERT_TRUE(receiver.listen({"app.launched"}));
  for (int i = 0; i < 40; ++i) connectPeer(receiver);
  std::size_t mostOpen = 0;
  std::vector<int> reserve;
  std::vector<std::string> received;
  {
    // Room for three connections beyond the reserve.
    const DescriptorRoom room(limits.reservedDescriptors + 3);
    received = receiveUntil(receiver, [&] {
      mostOpen = std::max(mostOpen, receiver.openConnectionCount());
      return receiver.takeDescriptorShortageChange() == InstanceChannel::DescriptorShortage::began;
    });
    for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) reserve.push_back(descriptor);
    for (const int descriptor : reserve) ::close(descriptor);
  }
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(mostOpen, 3u);
  EXPECT_GE(reserve.size(), limits.reservedDescriptors) << "descriptors left free";

  // Each silent connection taken is let go at its deadline, and the rest are taken meanwhile.
  EXPECT_TRUE(receiveUntil(receiver, [&] {
                for (const int peer : peers_) {
                  if (!closedByReceiver(peer)) return false;
                }
                return receiver.openConnectionCount() == 0;
              }).empty());
  for (const int peer : peers_) EXPECT_TRUE(closedByReceiver(peer));
  UnixSocketInstanceChannel sender(folder(), "sender");
  sender.post("app.launched");
  EXPECT_EQ(receivedMessages(receiver, 1), std::vector<std::string>{"app.launched"});
}

// Receives once while the process may open no descriptor beyond those it holds; whether the
// receiver is still readable afterwards.
bool receiveOutOfDescriptors(UnixSocketInstanceChannel& receiver) {
  const DescriptorRoom none(0);
  receiver.receive([](const std::string&) { ADD_FAILURE() << "a connection was taken without a descriptor"; });
  pollfd waiting{receiver.descriptor(), POLLIN, 0};
  return ::poll(&waiting, 1, 0) != 0;
}

using Shortage = InstanceChannel::DescriptorShortage;

TEST_F(HostileInstancePeerTest, OutOfDescriptorsTheListenerRestsAWhileAndOneSpellIsReportedOnce) {
  // A quiet time no test run reaches: the spell lasts through the whole test.
  UnixSocketInstanceChannel receiver(folder(), "receiver",
                                     {.acceptPause = std::chrono::milliseconds(100), .shortageQuiet = std::chrono::hours(1)});
  ASSERT_TRUE(receiver.listen({"app.launched"}));
  send(connectPeer(receiver), "app.launched\n");
  // Still readable, the receiver would be woken again at once, over and over.
  EXPECT_FALSE(receiveOutOfDescriptors(receiver));
  EXPECT_EQ(receiver.takeDescriptorShortageChange(), Shortage::began);
  EXPECT_EQ(receiver.takeDescriptorShortageChange(), Shortage::unchanged);
  // Once the pause is over the waiting connection is taken and heard.
  EXPECT_EQ(receivedMessages(receiver, 1), std::vector<std::string>{"app.launched"});
  EXPECT_EQ(receiver.takeDescriptorShortageChange(), Shortage::unchanged);

  // Running short again, as a process at its limit does time and again, is the same spell.
  send(connectPeer(receiver), "app.launched\n");
  EXPECT_FALSE(receiveOutOfDescriptors(receiver));
  EXPECT_EQ(receiver.takeDescriptorShortageChange(), Shortage::unchanged);
  EXPECT_EQ(receivedMessages(receiver, 1), std::vector<std::string>{"app.launched"});
  EXPECT_EQ(receiver.takeDescriptorShortageChange(), Shortage::unchanged);
}

TEST_F(HostileInstancePeerTest, AShortageOfDescriptorsEndsOnceTheListenerHasGoneQuietAndTheEndIsReportedOnce) {
  UnixSocketInstanceChannel receiver(
      folder(), "receiver", {.acceptPause = std::chrono::milliseconds(50), .shortageQuiet = std::chrono::milliseconds(100)});
  ASSERT_TRUE(receiver.listen({"app.launched"}));
  send(connectPeer(receiver), "app.launched\n");
  receiveOutOfDescriptors(receiver);
  ASSERT_EQ(receiver.takeDescriptorShortageChange(), Shortage::began);
  // Nothing but the channel's own timer wakes the receiver to end the spell.
  std::vector<Shortage> changes;
  const auto received = receiveUntil(receiver, [&] {
    if (const auto change = receiver.takeDescriptorShortageChange(); change != Shortage::unchanged) changes.push_back(change);
    return !changes.empty();
  });
  EXPECT_EQ(received, std::vector<std::string>{"app.launched"});
  EXPECT_EQ(changes, std::vector<Shortage>{Shortage::ended});
  EXPECT_EQ(receiver.takeDescriptorShortageChange(), Shortage::unchanged);
  // The timer has nothing more to tell.
  pollfd readable{receiver.descriptor(), POLLIN, 0};
  EXPECT_EQ(::poll(&readable, 1, 200), 0);
}

}  // namespace
}  // namespace trovane
