/*
 * Checks how drags onto the shelf are accepted and dropped, and how a refused drag out is
 * answered. The coordinator decides on entering whether a drag is readable and not the program's
 * own, remembers that answer while the pointer moves, and ends the hover on exit or drop. It acts
 * through hooks that the owner sets, so a recorder fills them in and the tests look at what was
 * called. Ordinary drops go to the storing hook, promised files to a separate receiver, and copied
 * drops are stored by the caller.
 */
#include "app/shelf/ShelfDropCoordinator.h"

#include "core/model/AppLocalization.h"
#include "platform/fake/FakeLogger.h"
#include "platform/qt/MimeDataPasteboard.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

using namespace trovane;

namespace {

// What a drag offers, as the drop's data would carry it.
std::unique_ptr<QMimeData> dragOf(const QStringList& paths, const QString& text = {}, bool promise = false) {
  // Only the kinds that are asked for are set. With no arguments filled in, the data offers no
  // type at all, so a promise can be tried without any readable content beside it.
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const auto& path : paths) urls.push_back(QUrl::fromLocalFile(path));
  if (!urls.isEmpty()) data->setUrls(urls);
  if (!text.isEmpty()) data->setText(text);
  // The X11 direct save type announces a file that the source has yet to write, here with its name
  // as the data.
  if (promise) data->setData("XdndDirectSave0", "report.pdf");
  return data;
}

// Fills in the coordinator's hooks and keeps what they were called with. The hooks capture this
// object's address, so it must stay in place and live until the last call into the coordinator.
struct Recorder {
  explicit Recorder(ShelfDropCoordinator& coordinator) {
    coordinator.storeSnapshot = [this](const PasteboardSnapshot& snapshot) { stored.push_back(snapshot); };
    coordinator.dropStateChanged = [this] { ++stateChanges; };
    coordinator.showStatus = [this](const std::string& text) { statuses.push_back(text); };
    // Keeps the number of items rather than the items, along with the text that was shown.
    coordinator.notifyTransferRejected = [this](const std::vector<ShelfItem>& items, const std::string& text) {
      rejected.emplace_back(items.size(), text);
    };
    coordinator.requestShake = [this] { ++shakes; };
    coordinator.sparkle = [this](const std::vector<TransferOperation>& operations) { sparkles.push_back(operations); };
  }
  std::vector<PasteboardSnapshot> stored;
  int stateChanges = 0;
  std::vector<std::string> statuses;
  std::vector<std::pair<std::size_t, std::string>> rejected;
  int shakes = 0;
  std::vector<std::vector<TransferOperation>> sparkles;
};

TEST(ShelfDropCoordinatorTest, TakesReadableDragsAndPromisesButNeverItsOwn) {
  FakeLogger logger;
  ShelfDropCoordinator coordinator(&logger);
  Recorder recorder(coordinator);
  struct Case {
    const char* name;
    // Owned by the row because the pasteboard works on a reference to it, and the data has to live
    // as long as that pasteboard.
    std::unique_ptr<QMimeData> data;
    bool own;
    bool accepted;
  };
  Case cases[] = {
      {"two files", dragOf({"/a/one.pdf", "/a/two.pdf"}), false, true},
      {"text", dragOf({}, "hello"), false, true},
      {"only a file promise", dragOf({}, {}, true), false, true},
      {"nothing readable", std::make_unique<QMimeData>(), false, false},
      {"a drag of this program", dragOf({"/a/one.pdf"}), true, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MimeDataPasteboard pasteboard(*c.data, "drag");
    const auto linesBefore = logger.lines().size();
    EXPECT_EQ(coordinator.draggingEntered(pasteboard, c.own), c.accepted);
    EXPECT_EQ(coordinator.isDragOverShelf(), c.accepted);
    // Moving is given no pasteboard, so its answer has to come from what was decided on entering.
    EXPECT_EQ(coordinator.draggingUpdated(c.own), c.accepted) << "moving answers as entering did";
    // A foreign drag leaves one line whether it is accepted or refused.
    EXPECT_EQ(logger.lines().size(), linesBefore + (c.own ? 0 : 1)) << "an own drag is refused without a log line";
    coordinator.draggingExited();
    EXPECT_FALSE(coordinator.isDragOverShelf());
  }
}

TEST(ShelfDropCoordinatorTest, ADropStoresOneSnapshotOfTheOrdinaryItems) {
  ShelfDropCoordinator coordinator;
  Recorder recorder(coordinator);
  auto data = dragOf({"/a/one.pdf", "/a/two.pdf"});
  const MimeDataPasteboard pasteboard(*data, "drag");
  coordinator.draggingEntered(pasteboard, false);
  EXPECT_TRUE(coordinator.performDragOperation(pasteboard, false));
  // Two files in one drop arrive as a single snapshot, so the shelf can count omissions over the
  // drop as a whole.
  ASSERT_EQ(recorder.stored.size(), 1u);
  EXPECT_EQ(recorder.stored[0].fileURLs().size(), 2u);

  auto nothing = std::make_unique<QMimeData>();
  const MimeDataPasteboard empty(*nothing, "drag");
  // Nothing readable means the drop is refused and the storing hook is not called. The count below
  // stays at the one snapshot from before.
  EXPECT_FALSE(coordinator.performDragOperation(empty, false));
  EXPECT_FALSE(coordinator.performDragOperation(pasteboard, true)) << "an own drag is never dropped";
  EXPECT_EQ(recorder.stored.size(), 1u);
}

TEST(ShelfDropCoordinatorTest, PromisesGoToTheReceiverWithTheOrdinaryItemsLeftApart) {
  ShelfDropCoordinator coordinator;
  Recorder recorder(coordinator);
  std::optional<PasteboardSnapshot> ordinary;
  // The receiver gets the session and the ordinary items together. Setting this hook is what sends
  // a drop with a promise past the storing hook.
  coordinator.ingestPromises = [&](const PromiseDropSession& session, const PasteboardSnapshot& snapshot) {
    ordinary = snapshot;
    return session.pasteboard != nullptr;
  };
  auto data = dragOf({}, "note", true);
  const MimeDataPasteboard pasteboard(*data, "drag");
  coordinator.draggingEntered(pasteboard, false);
  EXPECT_TRUE(coordinator.performDragOperation(pasteboard, false));
  EXPECT_TRUE(recorder.stored.empty()) << "the receiver's hook stores the ordinary items itself";
  ASSERT_TRUE(ordinary);
  // The text and the promise belong to the same item here, so leaving that item out drops the note
  // too and nothing ordinary remains.
  EXPECT_TRUE(ordinary->items.empty()) << "the item offering the promise is left out whole";
  EXPECT_FALSE(coordinator.isDragOverShelf());
}

// Goes through the reasons to stay silent and the reasons to speak. A button still held, a point
// over the shelf or no window at all gives no answer; a file manager or an application gives a
// text and a shake.
TEST(ShelfDropCoordinatorTest, ARefusedDragOutIsAnsweredByWhatLiesUnderThePointer) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  struct Case {
    const char* name;
    bool buttonDown;
    ShelfPoint point;
    DropDestination destination;
    TransferOperation operation;
    bool says;
    bool shakes;
    std::vector<TransferOperation> sparkle;
  };
  const Case cases[] = {
      {"button still down", true, {0, 0}, DropDestination::finder(), TransferOperation::auto_, false, false, {}},
      {"over the shelf itself", false, {150, 150}, DropDestination::finder(), TransferOperation::auto_, false, false, {}},
      {"the file manager", false, {0, 0}, DropDestination::finder(), TransferOperation::copy, true, true, {}},
      {"an application refusing a move", false, {0, 0}, DropDestination::application("Editor"), TransferOperation::move, true, true,
       {TransferOperation::copy, TransferOperation::auto_}},
      {"an application", false, {0, 0}, DropDestination::application("Editor"), TransferOperation::auto_, true, true, {}},
      {"no window", false, {0, 0}, DropDestination::none(), TransferOperation::move, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShelfDropCoordinator coordinator;
    Recorder recorder(coordinator);
    coordinator.isLeftMouseButtonDown = [&] { return c.buttonDown; };
    // The frame starts at 100, 100, so the point 150, 150 lies over the shelf and 0, 0 lies
    // outside it.
    coordinator.windowFrame = [] { return ShelfRect{100, 100, 500, 620}; };
    coordinator.currentOperation = [&] { return c.operation; };
    // The destination is fixed by the row, whatever the point, so the silent rows over Finder show
    // that the button and the frame are what hold the answer back.
    coordinator.classifyDestination = [&](ShelfPoint) { return c.destination; };
    coordinator.handleDropRejected({ShelfItem{ShelfEntry(Uuid::random(), {}, std::nullopt, ShelfSourceState::verified, std::nullopt)}},
                                   c.point);
    EXPECT_EQ(recorder.statuses.size(), c.says ? 1u : 0u);
    EXPECT_EQ(recorder.rejected.size(), c.says ? 1u : 0u);
    if (c.says) {
      // The status line and the rejection notice must carry the same text.
      EXPECT_EQ(recorder.rejected[0].second, recorder.statuses[0]);
    }
    EXPECT_EQ(recorder.shakes, c.shakes ? 1 : 0);
    // Sparkles point to the operations worth trying instead. They appear for an application that
    // refused a move, and name copy and auto in a single call.
    EXPECT_EQ(recorder.sparkles, c.sparkle.empty() ? std::vector<std::vector<TransferOperation>>{}
                                                   : std::vector<std::vector<TransferOperation>>{c.sparkle});
  }
}

}  // namespace


// A drop whose data is read after its event: answered from the look at the copy, the hover ended
// either way, a refusal logged unless the drag is the program's own.
TEST(ShelfDropCoordinatorTest, ACopiedDropIsTakenWhenItsCopyIsReadable) {
  FakeLogger logger;
  // One coordinator serves all rows, so each row compares against counts taken just before its
  // drop and also shows that the previous drop left no hover behind.
  ShelfDropCoordinator coordinator(&logger);
  Recorder recorder(coordinator);
  struct Case {
    const char* name;
    bool readable;
    bool own;
    bool taken;
  };
  for (const Case& c : {Case{"readable", true, false, true}, Case{"nothing readable", false, false, false},
                        Case{"a drag of this program", true, true, false}}) {
    SCOPED_TRACE(c.name);
    // This form of entering takes the verdict on readability as a plain value, since no pasteboard
    // is at hand.
    coordinator.draggingEntered(c.readable, c.own);
    const auto linesBefore = logger.lines().size();
    const int changesBefore = recorder.stateChanges;
    EXPECT_EQ(coordinator.performCopiedDrop(c.readable, c.own), c.taken);
    EXPECT_FALSE(coordinator.isDragOverShelf());
    // The callback must run even for a refused drop, or the highlight could stay on after the drag
    // has ended.
    EXPECT_GT(recorder.stateChanges, changesBefore) << "the glow is told";
    // Asked as a foreign drag, so the refusal cannot come from the own-drag rule and has to come
    // from the ended hover.
    EXPECT_FALSE(coordinator.draggingUpdated(false)) << "the drag that entered is over";
    // Just the unreadable foreign drop adds a line; the taken one and the program's own add none
    // at this step.
    EXPECT_EQ(logger.lines().size(), linesBefore + (!c.readable && !c.own ? 1 : 0));
  }
  EXPECT_TRUE(recorder.stored.empty()) << "the caller stores a copied drop itself";
}
