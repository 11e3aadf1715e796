// X Direct Save drops onto a real drop window: our direct-save sender helper drags onto a window
// of this program, driven through XTest, and the promised-file ingestor receives the file as the
// shelf does.

#include "app/capture/PromisedFileIngestor.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeLogger.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/MimeDataPasteboard.h"
#include "platform/x11/X11Connection.h"
#include "tests/desktop/PasteboardX11Clients.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <xcb/xtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <fstream>

namespace trovane {
namespace {

namespace fs = std::filesystem;
using x11clients::deadlineMilliseconds;

// A window that takes drops as the shelf does: promises go to the ingestor.
class DropWindow : public QWidget {
 public:
  explicit DropWindow(PromisedFileIngestor& ingestor) : ingestor_(ingestor) { setAcceptDrops(true); }

  bool entered = false;
  bool dropped = false;
  bool tookPromise = false;
  std::vector<ShelfEntry> stored;
  std::vector<std::string> failures;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    entered = true;
    event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override {
    MimeDataPasteboard pasteboard(*event->mimeData(), std::string(MimeDataPasteboard::dragName));
    tookPromise = ingestor_.ingest(PromiseDropSession(pasteboard),
                                   {[this](ShelfEntry entry) { stored.push_back(std::move(entry)); },
                                    [this](std::string line) { failures.push_back(std::move(line)); }});
    dropped = true;
    event->acceptProposedAction();
  }

 private:
  PromisedFileIngestor& ingestor_;
};

class XdsDropTest : public ::testing::Test {
 protected:
  XdsDropTest() {
    environment.set("HOME", folder.path().string());
    window.setGeometry(400, 300, 200, 160);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, deadlineMilliseconds));
  }

  // Presses in the sender's window, drags onto the drop window and lets go there.
  void dragFromSenderToWindow() {
    ASSERT_TRUE(x11);
    fakeInput(XCB_MOTION_NOTIFY, 0, 100, 100);
    fakeInput(XCB_BUTTON_PRESS, 1, 100, 100);
    // The sender starts its drag at the first movement with the button held.
    for (int step = 1; step <= 3 && !dragRunning(); ++step) {
      fakeInput(XCB_MOTION_NOTIFY, 0, 100 + 5 * step, 100 + 5 * step);
      (void)QTest::qWaitFor([&] { return dragRunning(); }, 1000);
    }
    ASSERT_TRUE(dragRunning());
    for (int step = 1; step <= 8; ++step) fakeInput(XCB_MOTION_NOTIFY, 0, 115 + step * 48, 115 + step * 34);
    fakeInput(XCB_MOTION_NOTIFY, 0, 500, 380);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.entered; }, deadlineMilliseconds));
    fakeInput(XCB_MOTION_NOTIFY, 0, 505, 382);
    fakeInput(XCB_BUTTON_RELEASE, 1, 505, 382);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.dropped; }, deadlineMilliseconds));
  }

  // Waits for a line of the sender for which `wanted` holds; false at the deadline.
  bool senderSays(x11clients::Client& sender, const std::function<bool(const std::string& line)>& wanted) {
    return QTest::qWaitFor(
        [&] {
          while (sender.process().canReadLine()) {
            if (wanted(sender.process().readLine().chopped(1).toStdString())) return true;
          }
          return false;
        },
        deadlineMilliseconds);
  }

  std::unique_ptr<x11clients::Client> startSender(const QStringList& arguments) {
    auto sender = std::make_unique<x11clients::Client>(x11clients::helper("trovane-test-xds-source"),
                                                       QStringList{"--frame", "40,40,150,150"} + arguments);
    sender->start();
    EXPECT_TRUE(senderSays(*sender, [](const std::string& line) { return line == "ready"; }));
    return sender;
  }

  std::vector<fs::path> landedFiles() const {
    std::vector<fs::path> files;
    if (!fs::exists(dropsRoot)) return files;
    for (const auto& drop : fs::directory_iterator(dropsRoot)) {
      for (const auto& file : fs::directory_iterator(drop.path())) files.push_back(file.path());
    }
    return files;
  }

  testing::TemporaryFolder folder;
  FakeEnvironment environment;
  PosixFileSystem fileSystem;
  PosixBookmarks bookmarks{environment, fileSystem};
  FakeLogger logger;
  std::unique_ptr<X11Connection> x11 = X11Connection::open("");
  fs::path dropsRoot = folder.path() / "PromisedDrops";
  PromisedFileIngestor ingestor{{logger, fileSystem, bookmarks, dropsRoot, "com.example.trovane", x11.get()}};
  DropWindow window{ingestor};

 private:
  void fakeInput(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y) {
    xcb_test_fake_input(x11->raw(), type, detail, XCB_CURRENT_TIME, x11->root(), x, y, 0);
    x11->sync();
    QCoreApplication::processEvents();
  }
  bool dragRunning() {
    auto owner = x11->reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(x11->raw(), x11->atom("XdndSelection")));
    return owner && owner->owner != XCB_WINDOW_NONE;
  }
};

TEST_F(XdsDropTest, TheSenderSavesIntoAFreshDropFolderAndTheFileReachesTheShelf) {
  auto sender = startSender({"--file-name", "Quarterly report.pdf", "--reply", "S", "--bytes", "%PDF-1.7"});
  dragFromSenderToWindow();
  EXPECT_TRUE(window.tookPromise);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.stored.empty() || !window.failures.empty(); }, deadlineMilliseconds));
  ASSERT_EQ(window.stored.size(), 1u);
  EXPECT_TRUE(window.failures.empty());
  const auto files = landedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename(), "Quarterly report.pdf");
  EXPECT_EQ(window.stored[0].reference->lastKnownURL.path(), files[0].string());
  std::ifstream landed(files[0]);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(landed), {}), "%PDF-1.7");
  // The sender learns where the file went, in the form senders parse.
  const std::string expected = "property file://" + Url::percentEncodedPath(files[0].string());
  EXPECT_TRUE(senderSays(*sender, [&](const std::string& line) { return line == expected; })) << expected;
}

TEST_F(XdsDropTest, WhenTheSenderCannotWriteTheReceiverWritesTheBytesItself) {
  auto sender = startSender({"--file-name", "notes.txt", "--reply", "F", "--bytes", "written by the receiver"});
  dragFromSenderToWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.stored.empty() || !window.failures.empty(); }, deadlineMilliseconds));
  ASSERT_EQ(window.stored.size(), 1u);
  const auto files = landedFiles();
  ASSERT_EQ(files.size(), 1u);
  std::ifstream landed(files[0]);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(landed), {}), "written by the receiver");
}

TEST_F(XdsDropTest, ANameThatLeavesTheDropFolderIsRefused) {
  auto sender = startSender({"--file-name", "../x", "--reply", "S"});
  dragFromSenderToWindow();
  EXPECT_TRUE(window.tookPromise);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.failures.empty(); }, deadlineMilliseconds));
  EXPECT_TRUE(window.stored.empty());
  EXPECT_FALSE(fs::exists(dropsRoot / "x"));
  EXPECT_TRUE(landedFiles().empty());
  EXPECT_TRUE(senderSays(*sender, [](const std::string& line) { return line == "property "; }))
      << "the sender is left with an empty property: it records no location";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dropsRoot) || fs::is_empty(dropsRoot); }, deadlineMilliseconds))
      << "no empty drop folder is left";
}

}  // namespace
}  // namespace trovane
