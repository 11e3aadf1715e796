// The clipboard read off the GUI thread, against owners that answer, hang, send in INCR pieces or
// send more than the budget allows.

#include "app/capture/X11ClipboardCaptureSource.h"

#include "app/capture/ClipboardWatcher.h"
#include "core/model/ClipboardCapturePolicy.h"
#include "platform/PasteboardType.h"
#include "platform/fake/FakeLogger.h"
#include "platform/qt/ClipboardPasteboard.h"
#include "tests/desktop/PasteboardX11Clients.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <fstream>

namespace trovane {
namespace {

using namespace x11clients;
using Outcome = ClipboardCapture::Outcome;

// Short, so a hung owner ends each case quickly; a real owner answers in far less.
constexpr std::chrono::milliseconds requestDeadline{400};

struct Captured {
  ClipboardCapture capture;
  // Whether the GUI thread's event loop turned between the request and the result (it always
  // does while an owner keeps the reader waiting).
  bool eventLoopTurned = false;
};

Captured captureNow(ClipboardCaptureSource& source, std::int64_t budget) {
  std::optional<ClipboardCapture> result;
  bool turned = false;
  source.capture(budget, [&](ClipboardCapture capture) { result = std::move(capture); });
  // Never answered inside capture(): the request only starts the read.
  EXPECT_FALSE(result.has_value());
  QTimer::singleShot(0, [&] { turned = !result.has_value(); });
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, deadlineMilliseconds));
  return {result.value_or(ClipboardCapture{}), turned};
}

std::string itemText(const PasteboardSnapshot& snapshot, std::size_t item, std::string_view type) {
  const auto value = snapshot.items.at(item).value(type);
  const SharedString* text = value ? value->stringValue() : nullptr;
  return text ? std::string(text->view()) : "<missing>";
}

class X11ClipboardCaptureSourceTest : public ::testing::Test {
 protected:
  std::unique_ptr<X11ClipboardCaptureSource> source = X11ClipboardCaptureSource::open(std::string(), requestDeadline);
  testing::TemporaryFolder folder;
};

TEST_F(X11ClipboardCaptureSourceTest, ReadsWhatOwnersOfEveryKindOfferWithinTheBudget) {
  ASSERT_NE(source, nullptr);
  const std::string large = folder / "large.txt";
  std::string largeText;
  while (largeText.size() < 3 * 1024 * 1024) largeText += "a line of copied text\n";
  std::ofstream(large, std::ios::binary) << largeText;
  // Values that are not UTF-8 (and so cannot go through the helper's command line).
  const auto written = [&](const char* name, std::string_view bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return QString::fromStdString(folder / name);
  };
  const QString latin1 = written("latin1.txt", "caf\xE9 d\xE9j\xE0 vu, \xDF");
  const QString compound = written("compound.txt", "\x1B-Ana\xEFve");
  const std::string string(PasteboardType::string);
  struct Case {
    const char* name;
    QStringList arguments;
    std::int64_t budget;
    Outcome outcome;
    // The text of each captured item.
    std::vector<std::pair<std::string, std::string>> items;
    // The owner answers late or never.
    bool keepsTheReaderWaiting = false;
  };
  const std::int64_t budget = ClipboardCapturePolicy::maximumCaptureByteCount;
  const std::vector<Case> cases{
      {"text", {"--text", "UTF8_STRING", "plain words"}, budget, Outcome::captured, {{string, "plain words"}}},
      {"a file list stays its files",
       {"--text", "text/uri-list", "file:///tmp/a.txt\r\nfile:///tmp/b.txt\r\n"},
       budget,
       Outcome::captured,
       {{std::string(PasteboardType::fileURL), "file:///tmp/a.txt"}, {std::string(PasteboardType::fileURL), "file:///tmp/b.txt"}}},
      {"INCR pieces put back together", {"--file", "UTF8_STRING", QString::fromStdString(large)}, budget,
       Outcome::captured, {{string, largeText}}},
      {"INCR over the budget", {"--file", "UTF8_STRING", QString::fromStdString(large)}, 1024 * 1024,
       Outcome::exceededBudget, {}},
      {"one piece over the budget", {"--text", "UTF8_STRING", "twelve bytes"}, 4, Outcome::exceededBudget, {}},
      {"Latin-1 from an owner without UTF-8", {"--file", "STRING", latin1}, budget, Outcome::captured,
       {{string, "caf\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu, \xC3\x9F"}}},
      {"UTF-8 preferred over Latin-1", {"--file", "STRING", latin1, "--text", "UTF8_STRING", "caf\xC3\xA9"}, budget,
       Outcome::captured, {{string, "caf\xC3\xA9"}}},
      {"TEXT answered as Latin-1 compound text", {"--as", "COMPOUND_TEXT", "--file", "TEXT", compound}, budget,
       Outcome::captured, {{string, "na\xC3\xAFve"}}},
      {"a password manager's secret", {"--text", "UTF8_STRING", "hunter2", "--text", "x-kde-passwordManagerHint", "secret"},
       budget, Outcome::skipped, {}},
      {"a slow owner within the deadline", {"--delay", "150", "--text", "UTF8_STRING", "slowly"}, budget,
       Outcome::captured, {{string, "slowly"}}, true},
      // Twelve pieces, each within the deadline, the whole well beyond it.
      {"a slow INCR transfer", {"--delay", "150", "--file", "UTF8_STRING", QString::fromStdString(large)}, budget,
       Outcome::captured, {{string, largeText}}, true},
      {"an owner slower than the deadline", {"--delay", "1500", "--text", "UTF8_STRING", "too late"}, budget,
       Outcome::skipped, {}, true},
      {"an owner that never answers", {"--never-answer", "--text", "UTF8_STRING", "x"}, budget, Outcome::skipped, {}, true},
      {"an owner that lists but never sends", {"--never-answer-data", "--text", "UTF8_STRING", "x"}, budget,
       Outcome::skipped, {}, true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const auto owner = clipboardOwner(testCase.arguments);
    const auto [capture, eventLoopTurned] = captureNow(*source, testCase.budget);
    if (testCase.keepsTheReaderWaiting) {
      EXPECT_TRUE(eventLoopTurned);
    }
    EXPECT_EQ(capture.outcome, testCase.outcome);
    if (testCase.outcome != Outcome::captured) {
      EXPECT_TRUE(capture.snapshot.items.empty());
      continue;
    }
    ASSERT_EQ(capture.snapshot.items.size(), testCase.items.size());
    for (std::size_t index = 0; index < testCase.items.size(); ++index) {
      EXPECT_EQ(itemText(capture.snapshot, index, testCase.items[index].first), testCase.items[index].second);
    }
  }
}

TEST_F(X11ClipboardCaptureSourceTest, ASecretIsJudgedFromItsTypesBeforeItsValueIsAskedFor) {
  ASSERT_NE(source, nullptr);
  const auto owner = clipboardOwner({"--text", "UTF8_STRING", "hunter2", "--text", "x-kde-passwordManagerHint", "secret"});
  EXPECT_EQ(captureNow(*source, ClipboardCapturePolicy::maximumCaptureByteCount).capture.outcome, Outcome::skipped);
  owner->stop();
  const QString said = QString::fromUtf8(owner->process().readAllStandardOutput());
  EXPECT_TRUE(said.contains("sent TARGETS")) << said.toStdString();
  EXPECT_TRUE(said.contains("sent x-kde-passwordManagerHint")) << said.toStdString();
  EXPECT_FALSE(said.contains("sent UTF8_STRING")) << said.toStdString();
}

TEST_F(X11ClipboardCaptureSourceTest, ANewerCaptureReplacesOneStillWaitingOnAHungOwner) {
  // A deadline the test never reaches: only the newer capture can end the first one's wait.
  source = X11ClipboardCaptureSource::open(std::string(), std::chrono::minutes(5));
  ASSERT_NE(source, nullptr);
  const auto hung = clipboardOwner({"--never-answer", "--text", "UTF8_STRING", "x"});
  bool firstAnswered = false;
  source->capture(ClipboardCapturePolicy::maximumCaptureByteCount, [&](ClipboardCapture) { firstAnswered = true; });
  // The first read is waiting on the hung owner before anyone else copies; otherwise it could read
  // the next owner itself and answer before the newer capture is asked for.
  QByteArray said;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    said += hung->process().readAllStandardOutput();
    return said.contains("ignored TARGETS");
  }, deadlineMilliseconds)) << said.toStdString();
  const auto answering = clipboardOwner({"--text", "UTF8_STRING", "after the hang"});
  const auto [capture, eventLoopTurned] = captureNow(*source, ClipboardCapturePolicy::maximumCaptureByteCount);
  ASSERT_EQ(capture.outcome, Outcome::captured);
  EXPECT_EQ(itemText(capture.snapshot, 0, PasteboardType::string), "after the hang");
  EXPECT_FALSE(firstAnswered);
}

// The watcher over the real clipboard, reading through the source: it captures what another
// program copies, and a hung owner before it costs nothing but its own capture.
TEST_F(X11ClipboardCaptureSourceTest, TheWatcherCapturesThroughTheSourceAfterAHungOwner) {
  ASSERT_NE(source, nullptr);
  ClipboardPasteboard pasteboard(*QGuiApplication::clipboard());
  FakeLogger logger;
  ClipboardWatcher watcher(pasteboard, ClipboardCapturePolicy::maximumCaptureByteCount, logger);
  watcher.readThrough(std::move(source));
  std::vector<PasteboardSnapshot> captures;
  watcher.onScrapCaptured = [&](const PasteboardSnapshot& snapshot) { captures.push_back(snapshot); };
  watcher.start();
  {
    const auto before = pasteboard.changeCount();
    const auto hung = clipboardOwner({"--never-answer", "--text", "UTF8_STRING", "x"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.lastObservedChangeCount() > before; }, deadlineMilliseconds));
    const auto answering = clipboardOwner({"--text", "UTF8_STRING", "copied later"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !captures.empty(); }, deadlineMilliseconds));
  }
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(itemText(captures[0], 0, PasteboardType::string), "copied later");
  watcher.stop();
}

// The count, the title and the type checks of a long copied list are worked out by the reader,
// so the GUI thread that logs it and makes its chip walks none of its items.
TEST_F(X11ClipboardCaptureSourceTest, AFileListArrivesWithItsFactsWorkedOut) {
  ASSERT_NE(source, nullptr);
  std::string list;
  for (int i = 0; i < 5000; ++i) list += "file:///tmp/copied/file" + std::to_string(i) + ".txt\r\n";
  const std::string path = folder / "list.txt";
  std::ofstream(path, std::ios::binary) << list;
  const auto owner = clipboardOwner({"--file", "text/uri-list", QString::fromStdString(path)});
  const auto [capture, eventLoopTurned] = captureNow(*source, ClipboardCapturePolicy::maximumCaptureByteCount);
  ASSERT_EQ(capture.outcome, Outcome::captured);
  const auto passes = PasteboardSnapshot::summaryPassCount();
  EXPECT_EQ(capture.snapshot.fileURLCount(), 5000u);
  EXPECT_EQ(capture.snapshot.firstFileURL(), Url::parse("file:///tmp/copied/file0.txt"));
  EXPECT_FALSE(capture.snapshot.displayTitle().empty());
  EXPECT_TRUE(capture.snapshot.containsType(PasteboardType::fileURL));
  EXPECT_GT(capture.snapshot.estimatedByteCount(), 5000 * 30);
  EXPECT_EQ(PasteboardSnapshot::summaryPassCount(), passes);
}

// A file manager's copy of many files offers the list three times (its own form, a URI list and
// text); each fits the budget, together they do not. The read stops where the budget runs out:
// nothing after it is asked for, and the capture keeps nothing.
TEST_F(X11ClipboardCaptureSourceTest, AReadPastTheBudgetOverAllItsFormsStopsThere) {
  ASSERT_NE(source, nullptr);
  std::string uris;
  for (int i = 0; i < 3000; ++i) uris += "file:///tmp/copied/file" + std::to_string(i) + ".txt\r\n";
  const auto written = [&](const char* name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return QString::fromStdString(folder / name);
  };
  const QString gnome = written("gnome.txt", "copy\n" + uris);
  const QString list = written("uris.txt", uris);
  const QString text = written("text.txt", uris);
  const auto owner = clipboardOwner({"--file", "x-special/gnome-copied-files", gnome, "--file", "text/uri-list", list,
                                     "--file", "UTF8_STRING", text, "--text", "text/html", "<p>files</p>"});
  const auto budget = static_cast<std::int64_t>(uris.size() * 5 / 2);
  const auto [capture, eventLoopTurned] = captureNow(*source, budget);
  EXPECT_EQ(capture.outcome, Outcome::exceededBudget);
  EXPECT_TRUE(capture.snapshot.items.empty());
  owner->stop();
  const QString said = QString::fromUtf8(owner->process().readAllStandardOutput());
  EXPECT_TRUE(said.contains("sent text/uri-list")) << said.toStdString();
  EXPECT_FALSE(said.contains("text/html")) << said.toStdString();
}

}  // namespace
}  // namespace trovane
