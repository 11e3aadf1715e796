/*
 * Checks how a launch finds an older running instance and gives way to it. The fixture puts this
 * process, pid 500 started at 100.0, into a fake process table, and tests add others that started
 * earlier or later. The guard reads that table, sleeps on a simulated clock while an older
 * instance may still end, and exchanges messages with a second channel on the same bus that plays
 * the other process. A test arranges its processes before it asks for a decision; once a launch
 * has gone on, messages take effect when receive() is called.
 */
#include "app/shell/SingleInstanceGuard.h"
#include "platform/fake/FakeInstanceChannel.h"
#include "platform/fake/FakeLogger.h"
#include "platform/fake/FakeProcessTable.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

constexpr std::int32_t ownPid = 500;
constexpr std::uint32_t ownUser = 1000;
const std::string release = "com.example.trovane";
const std::string yielded = release + ".anotherLaunchYielded";
const std::string launched = release + ".didLaunch";

std::vector<std::string> normalArguments() { return {"/usr/bin/trovane"}; }
// The runtime folder sets sessions apart: in the decision table an instance with another folder,
// or with none, does not hold this launch back, while one whose environment can't be read does.
std::vector<std::string> ownSession() { return {"HOME=/home/u", "XDG_RUNTIME_DIR=/run/user/1000"}; }
std::vector<std::string> qaArguments() { return {"/usr/bin/trovane", "--trovane-qa-root", "/tmp/qa"}; }

TrovaneLaunchConfiguration qaConfiguration() {
  TrovaneLaunchConfiguration configuration;
  configuration.qaStateRootURL = "/tmp/trovane-qa-state.abcdef";
  return configuration;
}

// A guard over a fake process table and channel; time moves only when the guard sleeps, and a
// test may change the table after a given number of sleeps.
class SingleInstanceGuardTest : public ::testing::Test {
 protected:
  SingleInstanceGuardTest() { table_.add({ownPid, ownUser, "trovane", 100.0}, normalArguments(), ownSession()); }

  // Built on first use and then kept, so calls within a test share one guard and what it
  // remembers. Clock and sleep both run on elapsed_, so a wait of a second takes no real time.
  // afterSleep_ is looked up at each sleep, so a test may set or replace it after the guard
  // exists.
  SingleInstanceGuard& guard() {
    if (!guard_) {
      SingleInstanceGuard::Waiting waiting{
          [this] { return std::chrono::steady_clock::time_point(elapsed_); },
          [this](std::chrono::milliseconds duration) {
            elapsed_ += duration;
            ++sleeps_;
            if (afterSleep_) afterSleep_(sleeps_);
          }};
      guard_.emplace(table_, channel_, logger_, release, "trovane", waiting, [this] { ++terminations_; });
    }
    return *guard_;
  }
  void addInstance(std::int32_t pid, double startTime, std::vector<std::string> arguments = normalArguments()) {
    table_.add({pid, ownUser, "trovane", startTime}, std::move(arguments), ownSession());
  }

  FakeProcessTable table_{ownPid, ownUser};
  std::shared_ptr<FakeInstanceChannel::Bus> bus_ = std::make_shared<FakeInstanceChannel::Bus>();
  FakeInstanceChannel channel_{bus_};
  FakeInstanceChannel olderInstance_{bus_};
  FakeLogger logger_;
  std::chrono::milliseconds elapsed_{0};
  int sleeps_ = 0;
  std::function<void(int)> afterSleep_;
  int terminations_ = 0;
  // Declared last, so it is destroyed first, while the fakes it was built from and the counters
  // its callbacks change still exist.
  std::optional<SingleInstanceGuard> guard_;
};

TEST_F(SingleInstanceGuardTest, DecidesFromTheProcessTable) {
  using Arrange = std::function<void(FakeProcessTable&)>;
  // The parameters are captured by value because the returned function runs later, in the loop
  // over the cases, when this call is long over.
  const auto instance = [](std::int32_t pid, double start, std::vector<std::string> arguments = normalArguments(),
                           std::uint32_t user = ownUser, std::string name = "trovane") {
    return Arrange([=](FakeProcessTable& table) { table.add({pid, user, name, start}, arguments, ownSession()); });
  };
  const auto inSession = [](std::int32_t pid, double start, std::optional<std::vector<std::string>> environment) {
    return Arrange([=](FakeProcessTable& table) { table.add({pid, ownUser, "trovane", start}, normalArguments(), environment); });
  };
  // An earlier start counts as older, and the pid breaks a tie. With 600 and 300 both started at
  // 100.0 like pid 500, 300 ranks before 500 and 600 after it, so the launch yields to 300; with
  // 600 alone it proceeds. A QA instance is no candidate even as the oldest: 400, started at 90.0,
  // is passed over for 450 at 95.0.
  const struct {
    const char* name;
    std::vector<Arrange> arrange;
    SingleInstanceDecision expected;
  } cases[] = {
      {"alone", {}, SingleInstanceDecision::proceed()},
      {"older normal instance", {instance(450, 95.0)}, SingleInstanceDecision::yield(450)},
      {"older QA instance is ignored", {instance(400, 90.0, qaArguments()), instance(450, 95.0)},
       SingleInstanceDecision::yield(450)},
      {"only younger instances", {instance(600, 101.0)}, SingleInstanceDecision::proceed()},
      {"equal start, lower pid is older", {instance(600, 100.0), instance(300, 100.0)},
       SingleInstanceDecision::yield(300)},
      {"equal start, higher pid is younger", {instance(600, 100.0)}, SingleInstanceDecision::proceed()},
      {"the oldest of several", {instance(450, 95.0), instance(460, 80.0)}, SingleInstanceDecision::yield(460)},
      {"another program's name", {instance(450, 95.0, normalArguments(), ownUser, "trovane-helper")},
       SingleInstanceDecision::proceed()},
      {"another user's instance", {instance(450, 95.0, normalArguments(), 1001)}, SingleInstanceDecision::proceed()},
      {"unreadable arguments count as normal", {instance(450, 95.0, {})}, SingleInstanceDecision::yield(450)},
      {"an instance of another session", {inSession(450, 95.0, std::vector<std::string>{"XDG_RUNTIME_DIR=/run/b"})},
       SingleInstanceDecision::proceed()},
      {"an instance started without a runtime folder", {inSession(450, 95.0, std::vector<std::string>{"HOME=/"})},
       SingleInstanceDecision::proceed()},
      {"an instance whose environment is unreadable", {inSession(450, 95.0, std::nullopt)},
       SingleInstanceDecision::yield(450)},
      {"a zombie of an older instance", {instance(450, 95.0), [](FakeProcessTable& t) { t.makeZombie(450); }},
       SingleInstanceDecision::proceed()},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // A new table for each case, since processes added by one would otherwise count in the next.
    // The termination callback can stay empty because no launch message is received here.
    FakeProcessTable table(ownPid, ownUser);
    table.add({ownPid, ownUser, "trovane", 100.0}, normalArguments(), ownSession());
    for (const auto& arrange : testCase.arrange) arrange(table);
    SingleInstanceGuard guard(table, channel_, logger_, release, "trovane", SingleInstanceGuard::Waiting::system(), {});
    EXPECT_EQ(guard.decision(), testCase.expected);
  }
}

TEST_F(SingleInstanceGuardTest, ASecondLaunchListensTellsAndYieldsToTheOlderInstance) {
  addInstance(450, 95.0);
  ASSERT_TRUE(olderInstance_.listen({yielded, launched}));

  // The .dev build takes part under the release identifier, which is why the messages below start
  // with release and not with the identifier passed in.
  EXPECT_FALSE(guard().shouldContinueLaunching({}, release + ".dev"));
  // It waited the full second for the older one to go, polling every 50 ms.
  EXPECT_EQ(sleeps_, 20);
  EXPECT_EQ(channel_.posted, (std::vector<std::string>{launched, yielded}));
  std::vector<std::string> heard;
  olderInstance_.receive([&](const std::string& message) { heard.push_back(message); });
  EXPECT_EQ(heard, (std::vector<std::string>{launched, yielded}));
  ASSERT_EQ(logger_.lines().size(), 1u);
  EXPECT_EQ(logger_.lines()[0], (FakeLogger::Line{LogLevel::info, "single-instance",
                                                  "Another Trovane (pid 450) is running; this launch exits"}));
}

TEST_F(SingleInstanceGuardTest, AnOlderInstanceThatEndsWithinASecondLetsTheLaunchGoOn) {
  const struct {
    const char* name;
    std::function<void(FakeProcessTable&)> ending;
  } endings[] = {
      {"gone", [](FakeProcessTable& table) { table.remove(450); }},
      {"a zombie", [](FakeProcessTable& table) { table.makeZombie(450); }},
      {"its pid taken by a new process", [](FakeProcessTable& table) {
         // The start time 100.5 differs from the 95.0 of the instance waited for, so a matching
         // pid and name aren't enough to keep waiting. Being later than 100.0, the new process is
         // no reason to yield either.
         table.add({450, ownUser, "trovane", 100.5}, normalArguments());
       }},
      {"its pid taken by another program", [](FakeProcessTable& table) {
         table.add({450, ownUser, "bash", 95.0}, normalArguments());
       }},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    addInstance(450, 95.0);
    sleeps_ = 0;
    channel_.posted.clear();
    afterSleep_ = [&](int sleeps) {
      if (sleeps == 3) ending.ending(table_);
    };
    EXPECT_EQ(guard().confirmedSurvivor(), SingleInstanceDecision::proceed());
    // The change made in the third sleep ends the wait at the next look, not after the full 20
    // sleeps. confirmedSurvivor() waits and decides but announces nothing, so no message is
    // posted.
    EXPECT_EQ(sleeps_, 3);
    EXPECT_TRUE(channel_.posted.empty());
    // Three of the endings leave an entry under pid 450, which would otherwise still be there when
    // the next case begins.
    table_.remove(450);
  }
}

TEST_F(SingleInstanceGuardTest, AfterTheOldestEndsTheNextOlderIsConsidered) {
  addInstance(450, 95.0);
  addInstance(460, 90.0);
  // 460 started first and is waited for first. When it goes after two sleeps, 450 is still older
  // than this process and stays, so the launch yields to it instead of going on.
  afterSleep_ = [&](int sleeps) {
    if (sleeps == 2) table_.remove(460);
  };
  EXPECT_EQ(guard().confirmedSurvivor(), SingleInstanceDecision::yield(450));
}

TEST_F(SingleInstanceGuardTest, QALaunchesAndForeignBuildsTakeNoPart) {
  addInstance(450, 95.0);
  EXPECT_TRUE(guard().shouldContinueLaunching(qaConfiguration(), release));
  EXPECT_TRUE(guard().shouldContinueLaunching({}, "org.other.app"));
  EXPECT_TRUE(channel_.posted.empty());
  EXPECT_EQ(sleeps_, 0);

  // The second argument is the launch's own identifier, the third the release one. A missing
  // identifier, the release itself and its .dev form all take part as release; a foreign one gives
  // std::nullopt, and so does a QA configuration even when the identifier matches.
  EXPECT_EQ(SingleInstanceGuard::participatingBundleIdentifier({}, std::nullopt, release), release);
  EXPECT_EQ(SingleInstanceGuard::participatingBundleIdentifier({}, release + ".dev", release), release);
  EXPECT_EQ(SingleInstanceGuard::participatingBundleIdentifier({}, release, release), release);
  EXPECT_EQ(SingleInstanceGuard::participatingBundleIdentifier({}, "org.other.app", release), std::nullopt);
  EXPECT_EQ(SingleInstanceGuard::participatingBundleIdentifier(qaConfiguration(), release, release), std::nullopt);
}

TEST_F(SingleInstanceGuardTest, AYieldedLaunchBeforeTheHandlerIsAnsweredOnceWhenItIsSet) {
  ASSERT_TRUE(guard().shouldContinueLaunching({}, release));
  olderInstance_.post(yielded);
  olderInstance_.post("com.example.trovane.somethingElse");
  guard().receive();
  EXPECT_TRUE(guard().hasPendingYieldedLaunch());

  int shown = 0;
  guard().setOnAnotherLaunchYielded([&] { ++shown; });
  EXPECT_EQ(shown, 1);
  // The first handler used up the pending launch, so this one isn't told of it again. It also
  // replaces the first: the next message takes shown from 1 to 2, not to 3.
  guard().setOnAnotherLaunchYielded([&] { ++shown; });
  EXPECT_EQ(shown, 1);
  olderInstance_.post(yielded);
  guard().receive();
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(guard().hasPendingYieldedLaunch());
}

TEST_F(SingleInstanceGuardTest, ALackOfDescriptorsIsLoggedOnceWhenItBeginsAndOnceWhenItEnds) {
  ASSERT_TRUE(guard().shouldContinueLaunching({}, release));
  const auto linesAt = [this](LogLevel level) {
    std::vector<std::string> texts;
    for (const auto& line : logger_.lines()) {
      if (line.level == level) texts.push_back(line.text);
    }
    return texts;
  };
  const auto before = logger_.lines().size();
  guard().receive();
  EXPECT_EQ(logger_.lines().size(), before);
  channel_.shortOfDescriptors = true;
  // receive() runs on repeated wakes while the shortage lasts. The guard has to remember that it
  // already reported this spell, or each wake would add another error line.
  for (int wake = 0; wake < 5; ++wake) guard().receive();
  ASSERT_EQ(linesAt(LogLevel::error).size(), 1u);
  EXPECT_NE(linesAt(LogLevel::error).front().find("Out of file descriptors"), std::string::npos);
  channel_.shortOfDescriptors = false;
  for (int wake = 0; wake < 5; ++wake) guard().receive();
  EXPECT_EQ(linesAt(LogLevel::error).size(), 1u);
  EXPECT_EQ(logger_.lines().size(), before + 2);
  EXPECT_EQ(logger_.lines().back().level, LogLevel::info);
  EXPECT_NE(logger_.lines().back().text.find("File descriptors suffice again"), std::string::npos);
  // A new spell is a new line.
  channel_.shortOfDescriptors = true;
  guard().receive();
  EXPECT_EQ(linesAt(LogLevel::error).size(), 2u);
}

TEST_F(SingleInstanceGuardTest, ARunningInstanceEndsWhenALaterLaunchShowsAnOlderOne) {
  ASSERT_TRUE(guard().shouldContinueLaunching({}, release));
  ASSERT_TRUE(olderInstance_.listen({yielded}));

  // A younger instance launched: this one stays.
  addInstance(600, 101.0);
  olderInstance_.post(launched);
  guard().receive();
  EXPECT_EQ(terminations_, 0);

  // An older one had not shown up when this one decided; its launch message makes this one go.
  addInstance(450, 99.5);
  olderInstance_.post(launched);
  guard().receive();
  EXPECT_EQ(terminations_, 1);
  std::vector<std::string> heard;
  olderInstance_.receive([&](const std::string& message) { heard.push_back(message); });
  // One message is heard although two launches were announced: the guard answers with yielded when
  // it gives way, not when it stays.
  EXPECT_EQ(heard, std::vector<std::string>{yielded});
}

}  // namespace
}  // namespace trovane
