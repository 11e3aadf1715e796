// The selection reader against owners that answer late: after the reader gave up on them, and
// after another program copied. A late answer never passes for the next owner's content.

#include "platform/x11/X11SelectionReader.h"

#include "tests/desktop/PasteboardX11Clients.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <future>
#include <thread>

namespace trovane {
namespace {

using namespace x11clients;

// Long enough for the test's own steps between a request and its release on a loaded machine;
// each case waits it out once, on the request it abandons.
constexpr std::chrono::milliseconds requestDeadline{1500};
constexpr std::size_t budget = 1 << 20;

// Waits until the client has printed `line`; what it printed is kept in `said`.
bool waitForLine(Client& client, QByteArray& said, const QByteArray& line) {
  return QTest::qWaitFor(
      [&] {
        said += client.process().readAllStandardOutput();
        return said.contains(line + "\n");
      },
      deadlineMilliseconds);
}

// Sends the answers a --hold owner kept back.
void release(Client& client) { ::kill(static_cast<pid_t>(client.process().processId()), SIGUSR1); }

// The value of `target` as one string, the targets' names joined by spaces for "TARGETS".
std::optional<std::string> ask(X11SelectionReader& reader, const std::string& target) {
  if (target != "TARGETS") return reader.read(target);
  const auto names = reader.targets();
  if (!names) return std::nullopt;
  std::string joined;
  for (const auto& name : *names) joined += name + " ";
  return joined;
}

// Asks on a thread of its own, as the capture source does, so this thread can run the owners.
std::future<std::optional<std::string>> askInBackground(X11SelectionReader& reader, const std::string& target) {
  return std::async(std::launch::async, [&reader, target] { return ask(reader, target); });
}

// Waits for a background request while the event loop keeps running.
std::optional<std::string> answerOf(std::future<std::optional<std::string>>& answer) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                              deadlineMilliseconds));
  return answer.get();
}

TEST(X11SelectionReaderTest, ALateAnswerFromAFormerOwnerNeverStandsInForTheNextOwners) {
  auto reader = X11SelectionReader::open(std::string(), "CLIPBOARD", requestDeadline);
  ASSERT_NE(reader, nullptr);
  const QStringList secret{"--text", "UTF8_STRING", "hunter2", "--text", "x-kde-passwordManagerHint", "secret"};
  struct Case {
    const char* name;
    // The first owner: it holds its answer past the reader's deadline and beyond losing the
    // selection, and sends it while the reader waits on the next owner.
    QStringList formerOwner;
    QStringList nextOwner;
    std::string target;
    // What the next owner's answer holds.
    std::string expected;
  };
  const std::vector<Case> cases{
      {"late data", {"--text", "UTF8_STRING", "copied first"}, {"--text", "UTF8_STRING", "copied next"}, "UTF8_STRING",
       "copied next"},
      {"late refusal", {"--refuse", "--text", "UTF8_STRING", "copied first"}, {"--text", "UTF8_STRING", "copied next"},
       "UTF8_STRING", "copied next"},
      // Taking the former owner's list would hide the next owner's password-manager hint.
      {"late targets without the secret hint", {"--text", "UTF8_STRING", "hunter2"}, secret, "TARGETS",
       "x-kde-passwordManagerHint"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const QByteArray asked = QByteArray::fromStdString(testCase.target);
    auto former = clipboardOwner(QStringList{"--hold", "--keep-answering"} + testCase.formerOwner);
    ASSERT_TRUE(reader->begin(budget));
    auto abandoned = askInBackground(*reader, testCase.target);
    EXPECT_EQ(answerOf(abandoned), std::nullopt);
    EXPECT_EQ(reader->failure(), X11SelectionReader::Failure::timedOut);

    const auto next = clipboardOwner(QStringList{"--hold"} + testCase.nextOwner);
    QByteArray formerSaid;
    ASSERT_TRUE(waitForLine(*former, formerSaid, "lost the selection"));
    ASSERT_TRUE(reader->begin(budget));
    auto answer = askInBackground(*reader, testCase.target);
    QByteArray nextSaid;
    ASSERT_TRUE(waitForLine(*next, nextSaid, "held " + asked));
    // The former owner's answer is delivered while the reader waits for the next owner's.
    release(*former);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          formerSaid += former->process().readAllStandardOutput();
          return formerSaid.contains("sent " + asked) || formerSaid.contains("refused " + asked);
        },
        deadlineMilliseconds));
    release(*next);
    const auto value = answerOf(answer);
    EXPECT_NE(value.value_or("<none>").find(testCase.expected), std::string::npos)
        << value.value_or("<none>") << ", failure " << static_cast<int>(reader->failure());
    EXPECT_FALSE(reader->ownerChanged());
  }
}

// The owner a read begins with is not a change during that read, however soon after taking the
// selection it is read.
TEST(X11SelectionReaderTest, TheOwnerBeingReadDoesNotCountAsAChangeWhileReading) {
  auto reader = X11SelectionReader::open(std::string(), "CLIPBOARD", requestDeadline);
  ASSERT_NE(reader, nullptr);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const auto owner = clipboardOwner({"--text", "UTF8_STRING", "copied " + QString::number(round)});
    ASSERT_TRUE(reader->begin(budget));
    EXPECT_EQ(reader->read("UTF8_STRING"), "copied " + std::to_string(round));
    EXPECT_FALSE(reader->ownerChanged());
    const auto after = clipboardOwner({"--text", "UTF8_STRING", "copied after"});
    EXPECT_TRUE(reader->ownerChanged());
  }
}

// A drag source serves its data only to requests made at the drop's time: a read begun with a time
// asks with that time, a read begun without one with a fresh server time of its own.
TEST(X11SelectionReaderTest, AReadBegunAtAGivenTimeAsksTheOwnerWithThatTime) {
  auto reader = X11SelectionReader::open(std::string(), "CLIPBOARD", requestDeadline);
  ASSERT_NE(reader, nullptr);
  const auto owner = clipboardOwner({"--only-at-ownership-time", "--text", "UTF8_STRING", "dragged"});
  ASSERT_TRUE(reader->begin(budget));
  const auto stamp = reader->read("TIMESTAMP");
  ASSERT_TRUE(stamp && stamp->size() == 4);
  xcb_timestamp_t ownershipTime = XCB_CURRENT_TIME;
  std::memcpy(&ownershipTime, stamp->data(), 4);
  struct Case {
    const char* name;
    std::optional<xcb_timestamp_t> time;
    std::optional<std::string> value;
    X11SelectionReader::Failure failure;
  };
  const std::vector<Case> cases{
      {"at the owner's time", ownershipTime, "dragged", X11SelectionReader::Failure::none},
      {"at a fresh server time", std::nullopt, std::nullopt, X11SelectionReader::Failure::refused},
      {"at the owner's time again", ownershipTime, "dragged", X11SelectionReader::Failure::none},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ASSERT_TRUE(reader->begin(budget, testCase.time));
    EXPECT_EQ(reader->read("UTF8_STRING"), testCase.value);
    EXPECT_EQ(reader->failure(), testCase.failure);
  }
}

}  // namespace
}  // namespace trovane
