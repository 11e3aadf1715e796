// X Direct Save drops onto a real drop window: our direct-save sender helper drags onto a window
// of this program, driven through XTest; the drop layer takes the drop from the toolkit and the
// promised-file ingestor receives the file as the shelf does, answering the drop when the sender
// has answered.

#include "app/capture/PromisedFileIngestor.h"
#include "app/capture/XdndDropLayer.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeLogger.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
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
#include <map>
#include <fstream>

namespace trovane {
namespace {

namespace fs = std::filesystem;
using x11clients::deadlineMilliseconds;

// A window that takes drops as the shelf does: the drop layer hands it each drop, and promises go
// to the ingestor.
class DropWindow : public QWidget {
 public:
  explicit DropWindow(PromisedFileIngestor& ingestor) : ingestor_(ingestor) { setAcceptDrops(true); }

  bool entered = false;
  bool dropped = false;
  bool tookPromise = false;
  // What the toolkit delivered itself: nothing, once the layer takes the drops.
  bool toolkitDropped = false;
  int drops = 0;
  std::vector<ShelfEntry> stored;
  std::vector<std::string> failures;

  void take(const std::shared_ptr<PendingDrop>& drop) {
    ++drops;
    if (!drop->wire().offersDirectSave) {
      // Ordinary content is taken as it comes.
      drop->take();
      dropped = true;
      return;
    }
    PromisedFileIngestor::Delivery delivery{[this](ShelfEntry entry) {
                                              stored.push_back(std::move(entry));
                                              return true;
                                            },
                                            [this](std::string line) { failures.push_back(std::move(line)); }};
    delivery.answered = PendingDrop::answering(drop);
    tookPromise = drop->wire().offersDirectSave && ingestor_.ingestPending(drop->wire(), delivery);
    if (ingestor_.takeLastDropFailure()) drop->refuse();
    dropped = true;
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    entered = true;
    event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override {
    toolkitDropped = true;
    event->ignore();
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

  // Presses in a source's window at (x, y), drags onto the drop window and lets go there.
  void dragFromSenderToWindow(std::int16_t x = 100, std::int16_t y = 100) {
    ASSERT_TRUE(x11);
    const int dropsBefore = window.drops;
    window.entered = false;
    const xcb_window_t ownerBefore = dragOwner();
    fakeInput(XCB_MOTION_NOTIFY, 0, x, y);
    fakeInput(XCB_BUTTON_PRESS, 1, x, y);
    // The source starts its drag at the first movement with the button held.
    const auto started = [&] { return dragOwner() != XCB_WINDOW_NONE && dragOwner() != ownerBefore; };
    for (int step = 1; step <= 3 && !started(); ++step) {
      fakeInput(XCB_MOTION_NOTIFY, 0, x + 5 * step, y + 5 * step);
      (void)QTest::qWaitFor(started, 1000);
    }
    ASSERT_TRUE(started());
    for (int step = 1; step <= 8; ++step) fakeInput(XCB_MOTION_NOTIFY, 0, x + 15 + step * 48, y + 15 + step * 34);
    fakeInput(XCB_MOTION_NOTIFY, 0, 500, 380);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.entered; }, deadlineMilliseconds));
    fakeInput(XCB_MOTION_NOTIFY, 0, 505, 382);
    fakeInput(XCB_BUTTON_RELEASE, 1, 505, 382);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.drops > dropsBefore || window.toolkitDropped; }, deadlineMilliseconds));
  }

  // Waits for a line of the sender for which `wanted` holds, among those heard already too; false
  // at the deadline. Every line read is kept in `heard`.
  bool senderSays(x11clients::Client& sender, const std::function<bool(const std::string& line)>& wanted,
                  int deadline = deadlineMilliseconds) {
    for (const auto& line : heard[&sender]) {
      if (wanted(line)) return true;
    }
    return QTest::qWaitFor(
        [&] {
          while (sender.process().canReadLine()) {
            heard[&sender].push_back(sender.process().readLine().chopped(1).toStdString());
            if (wanted(heard[&sender].back())) return true;
          }
          return false;
        },
        deadline);
  }

  // How many lines heard from the sender so far start with `prefix`.
  std::size_t heardCount(x11clients::Client& sender, const std::string& prefix) {
    senderSays(sender, [](const std::string&) { return false; }, 0);
    std::size_t count = 0;
    for (const auto& line : heard[&sender]) count += line.starts_with(prefix) ? 1 : 0;
    return count;
  }

  std::map<const x11clients::Client*, std::vector<std::string>> heard;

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
    std::error_code error;
    for (const auto& drop : fs::directory_iterator(dropsRoot, error)) {
      // Beside each drop folder, for a while, its mark of a drop answered "taken".
      if (!drop.is_directory(error)) continue;
      // The empty folder of a refused drop is removed off the GUI thread, maybe while it is read
      // here: a folder gone meanwhile held nothing.
      for (const auto& file : fs::directory_iterator(drop.path(), error)) files.push_back(file.path());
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
  PromisedFileIngestor ingestor{{logger, fileSystem, bookmarks, dropsRoot, "com.example.trovane", std::string()}};
  DropWindow window{ingestor};
  std::unique_ptr<XdndDropLayer> layer = XdndDropLayer::install(
      *x11,
      [this](std::uint32_t target) -> std::optional<PendingDrop::Target> {
        if (target == window.winId()) return PendingDrop::Target::shelf;
        return std::nullopt;
      },
      [this](const std::shared_ptr<PendingDrop>& drop) { window.take(drop); });

 private:
  void fakeInput(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y) {
    xcb_test_fake_input(x11->raw(), type, detail, XCB_CURRENT_TIME, x11->root(), x, y, 0);
    x11->sync();
    QCoreApplication::processEvents();
  }
  xcb_window_t dragOwner() {
    auto owner = x11->reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(x11->raw(), x11->atom("XdndSelection")));
    return owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
  }
};

TEST_F(XdsDropTest, TheSenderSavesIntoAFreshDropFolderAndTheFileReachesTheShelf) {
  auto sender = startSender({"--file-name", "Quarterly report.pdf", "--reply", "S", "--bytes", "%PDF-1.7"});
  dragFromSenderToWindow();
  EXPECT_TRUE(window.tookPromise);
  EXPECT_FALSE(window.toolkitDropped) << "the layer took the drop from the toolkit";
  // The sender hears "accepted" once, after its own answer.
  EXPECT_TRUE(senderSays(*sender, [](const std::string& line) { return line == "drop finished accepted=1"; }));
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
  EXPECT_TRUE(senderSays(*sender, [](const std::string& line) { return line == "drop finished accepted=0"; }))
      << "a refused promise is answered refused";
  EXPECT_TRUE(window.stored.empty());
  EXPECT_FALSE(fs::exists(dropsRoot / "x"));
  EXPECT_TRUE(landedFiles().empty());
  EXPECT_TRUE(senderSays(*sender, [](const std::string& line) { return line == "property "; }))
      << "the sender is left with an empty property: it records no location";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(dropsRoot) || fs::is_empty(dropsRoot); }, deadlineMilliseconds))
      << "no empty drop folder is left";
}

// Two drops overlap on the wire: a promising sender holds its answer (as file-roller does behind
// its password prompt) while a second drag drops on the same window. Each source hears its own
// XdndFinished, naming the window, exactly once, after its own outcome.
TEST_F(XdsDropTest, OverlappingDropsEachGetTheirOwnFinishExactlyOnce) {
  auto promiser = startSender({"--file-name", "held.txt", "--reply", "S", "--bytes", "held", "--answer-after", "3000"});
  dragFromSenderToWindow();
  ASSERT_TRUE(senderSays(*promiser, [](const std::string& line) { return line == "holding the answer"; }));
  // The second sender answers at once.
  x11clients::Client second(x11clients::helper("trovane-test-xds-source"),
                            {"--frame", "40,250,150,150", "--file-name", "quick.txt", "--reply", "S", "--bytes", "quick"});
  second.start();
  ASSERT_TRUE(senderSays(second, [](const std::string& line) { return line == "ready"; }));
  dragFromSenderToWindow(100, 310);
  ASSERT_TRUE(senderSays(second, [](const std::string& line) { return line.starts_with("drop finished"); }));
  EXPECT_EQ(heardCount(*promiser, "drop finished"), 0u) << "the promising sender heard another drop's answer";
  ASSERT_TRUE(senderSays(*promiser, [](const std::string& line) { return line.starts_with("drop finished"); }));
  EXPECT_EQ(heard[&second].back(), "drop finished accepted=1");
  EXPECT_EQ(heard[promiser.get()].back(), "drop finished accepted=1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.stored.size() == 2; }, deadlineMilliseconds));
  // Whatever else the wire carried by now, each heard one answer, and a well-formed one.
  x11->sync();
  (void)senderSays(second, [](const std::string&) { return false; }, 500);
  EXPECT_EQ(heardCount(second, "drop finished"), 1u);
  EXPECT_EQ(heardCount(*promiser, "drop finished"), 1u);
  EXPECT_EQ(heardCount(second, "drop finished without its target") + heardCount(*promiser, "drop finished without its target"), 0u);
}

}  // namespace
}  // namespace trovane
