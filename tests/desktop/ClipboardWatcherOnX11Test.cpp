// The clipboard watcher over the real clipboard: other programs copy (our clipboard owner helper),
// the watcher polls on its real timer, and writes back through the clipboard.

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

#include <algorithm>
#include <fstream>

namespace trovane {
namespace {

using namespace x11clients;

// Joins a real pasteboard, the watcher and a list of what it captured. The watcher runs from
// construction to destruction, so a test only has to copy and then look at captures.
class ClipboardWatcherOnX11Test : public ::testing::Test {
 protected:
  ClipboardWatcherOnX11Test() {
    // Set before start(), so that no capture can happen without a receiver.
    watcher.onScrapCaptured = [this](const PasteboardSnapshot& snapshot) { captures.push_back(snapshot); };
    watcher.start();
  }
  // Stopped here, while the members still exist: captures is destroyed before watcher, and the
  // callback writes into it.
  ~ClipboardWatcherOnX11Test() override { watcher.stop(); }

  // Another program copies; waits until the watcher has looked at that change.
  void copies(const QStringList& arguments) {
    const auto before = pasteboard.changeCount();
    // Earlier owners are kept to the end of the test, so none is stopped halfway through and each
    // copy takes the clipboard from a live owner.
    owners.push_back(clipboardOwner(arguments));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pasteboard.changeCount() > before; }, deadlineMilliseconds));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.lastObservedChangeCount() == pasteboard.changeCount(); },
                                deadlineMilliseconds));
  }

  ClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  FakeLogger logger;
  // Declared after the pasteboard and the logger it is given, so it is destroyed before them.
  ClipboardWatcher watcher{pasteboard, ClipboardCapturePolicy::maximumCaptureByteCount, logger};
  std::vector<std::unique_ptr<Client>> owners;
  std::vector<PasteboardSnapshot> captures;
};

TEST_F(ClipboardWatcherOnX11Test, CapturesTextHtmlImagesAndFileListsButNeverASecret) {
  const testing::TemporaryFolder folder;
  const std::string png = folder / "image.png";
  // Only a signature and five more bytes, 13 in all. This is enough because the test checks types
  // and doesn't decode the image.
  std::ofstream(png, std::ios::binary) << std::string("\x89PNG\r\n\x1a\nimage", 13);
  struct Case {
    const char* name;
    QStringList arguments;
    // The types of each captured item; empty when nothing may be captured.
    std::vector<std::vector<std::string>> items;
  };
  const std::string string(PasteboardType::string);
  // Each inner list stands for one item: the file list expects one capture with two items, the
  // HTML copy one capture whose single item has two types.
  const std::vector<Case> cases{
      {"text", {"--text", "UTF8_STRING", "plain words"}, {{string}}},
      {"html", {"--text", "text/html", "<b>bold</b>", "--text", "UTF8_STRING", "bold"}, {{string, std::string(PasteboardType::html)}}},
      {"image", {"--file", "image/png", QString::fromStdString(png)}, {{std::string(PasteboardType::png)}}},
      {"file list",
       {"--text", "text/uri-list", "file:///tmp/a.txt\r\nfile:///tmp/b.txt\r\n"},
       {{std::string(PasteboardType::fileURL)}, {std::string(PasteboardType::fileURL)}}},
      {"a password manager's secret", {"--text", "UTF8_STRING", "hunter2", "--text", "x-kde-passwordManagerHint", "secret"}, {}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    captures.clear();
    copies(testCase.arguments);
    if (testCase.items.empty()) {
      // An empty list means something here because copies() has already waited for the watcher to
      // look at this change. Without that wait the check would pass before the poll.
      EXPECT_TRUE(captures.empty());
      continue;
    }
    ASSERT_EQ(captures.size(), 1u);
    ASSERT_EQ(captures[0].items.size(), testCase.items.size());
    for (std::size_t index = 0; index < testCase.items.size(); ++index) {
      auto types = captures[0].items[index].types();
      // Both sides are sorted since the order of types is not part of this test.
      std::sort(types.begin(), types.end());
      auto expected = testCase.items[index];
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(types, expected);
    }
  }
}

TEST_F(ClipboardWatcherOnX11Test, ARecopyReplacesTheClipboardInOneStepAndIsNotCapturedAgain) {
  copies({"--text", "UTF8_STRING", "first"});
  ASSERT_EQ(captures.size(), 1u);
  copies({"--text", "UTF8_STRING", "second"});
  ASSERT_EQ(captures.size(), 2u);

  // Puts back the older capture while the owner of "second" still holds the clipboard, so xclip
  // can read "first" only if the watcher really took it over.
  ASSERT_TRUE(watcher.recopy(captures[0]));
  EXPECT_EQ(xclipPaste("UTF8_STRING"), "first");
  // The watcher's next look at its own write captures nothing.
  const auto written = pasteboard.changeCount();
  // Without this wait the count below would be right merely because the watcher had not polled
  // yet. A third capture would mean it had taken its own write for a new copy.
  ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.lastObservedChangeCount() >= written; }, deadlineMilliseconds));
  EXPECT_EQ(captures.size(), 2u);
}

}  // namespace
}  // namespace trovane
