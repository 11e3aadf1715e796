/*
 * Checks how a press and a move on an item become a drag out of the shelf, and what the shelf is
 * told afterwards. A test builds a row, installs a DragRecord on its item view and sends mouse
 * events; the record replaces the window system's drag with a fixed answer and logs the callbacks
 * in one ordered list. Captured files are checked before the drag starts, so a run ends in a
 * refusal without a drag, or in a drag followed by completion or rejection. Source states are
 * published on the spot when a drag is refused, but only later, through the event loop, when it
 * starts.
 */
#include "ShelfItemFixtures.h"

#include "app/capture/GlobalDragMonitor.h"
#include "app/items/ShelfDragPayload.h"
#include "app/items/ShelfFileRowView.h"
#include "app/items/ShelfItemView.h"
#include "tests/support/ProcessEventsUntil.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

using namespace trovane;
using namespace trovane::testing;

namespace {

using Items = ShelfItemView::Items;

// What a drag-out handed to the window system, and what the shelf heard of it, in order.
struct DragRecord {
  int drags = 0;
  // Holds the contents of the latest drag only, while the lists below grow with each callback.
  QList<QUrl> urls;
  QString text;
  Qt::DropActions offered;
  bool selfDragDuringDrag = false;
  std::vector<std::string> events;
  std::vector<std::map<Uuid, ShelfSourceState>> states;
  std::vector<std::uint32_t> operations;
  std::vector<ShelfPoint> points;
  // Refusals, completions, drag-outs and rejections all append here, so an index counts those
  // callbacks and not drags: a successful drag fills two places.
  std::vector<Items> carried;
  // Lives exactly as long as the record; the states callback holds it weakly to learn whether the
  // record still exists.
  std::shared_ptr<int> token = std::make_shared<int>(0);

  void install(ShelfItemView& view, Qt::DropAction answer) {
    // Takes the place of the real drag, so nothing reaches the window system and the given answer
    // is what the view sees as the drop's outcome.
    view.runDrag = [this, answer](std::unique_ptr<QMimeData> data, Qt::DropActions actions) {
      ++drags;
      // The mime data is destroyed when this callable returns, so what the test needs is copied
      // out now.
      urls = data->urls();
      text = data->text();
      offered = actions;
      // Read in the middle of the drag, because the flag is down again by the time the test can
      // look.
      selfDragDuringDrag = GlobalDragMonitor::isSelfDragActive;
      events.push_back("drag");
      return answer;
    };
    // Published states may arrive after this record's test is over.
    view.onSourceStatesObserved = [this, alive = std::weak_ptr<int>(token)](const std::map<Uuid, ShelfSourceState>& observed) {
      // Has to come before any use of the members: the tests declare the row before the record, so
      // the row outlives it.
      if (alive.expired()) return;
      events.push_back("states");
      states.push_back(observed);
    };
    view.onSourceIdentityRefusal = [this](const Items& items, const ShelfDragIdentityRefusal& refusal) {
      events.push_back("refused: " + refusal.message());
      carried.push_back(items);
    };
    view.onDragCompleted = [this](const Items& items, std::uint32_t operation, ShelfPoint point) {
      events.push_back("completed");
      carried.push_back(items);
      operations.push_back(operation);
      points.push_back(point);
    };
    view.onDraggedOut = [this](const Items& items) {
      events.push_back("draggedOut");
      carried.push_back(items);
    };
    view.onDropRejected = [this](const Items& items, ShelfPoint point) {
      events.push_back("rejected");
      carried.push_back(items);
      points.push_back(point);
    };
  }
};

class DragOut : public ShelfItemTest {
 protected:
  void SetUp() override {
    ShelfItemTest::SetUp();
    // The flag is static and would otherwise carry over from an earlier test.
    GlobalDragMonitor::isSelfDragActive = false;
    // This y counts down from the top, while the shelf counts up from the bottom: on a screen 900
    // high the expected point is 900 - 200 = 700.
    screens.setWindowSystemPointer({300, 200});
  }

  std::unique_ptr<ShelfFileRowView> row(const ShelfEntry& entry, TransferOperation operation = TransferOperation::auto_) {
    auto made = std::make_unique<ShelfFileRowView>(ShelfItem{entry}, operation, true, nullptr, services);
    made->resize(180, 112);
    made->show();
    return made;
  }
  // Sends no release, so a test can go on moving within the same press.
  static void drag(ShelfItemView& view, QPoint from, QPoint to) {
    mouse(view, QEvent::MouseButtonPress, from);
    mouse(view, QEvent::MouseMove, to);
  }
  // A file whose place now holds another file (new file number and creation date).
  void replace(const std::string& path) {
    fileSystem.removeItem(path);
    FileAttributes& attributes = fileSystem.createFile(path, 100);
    attributes.creationDate = Date(999999);
  }
};

TEST_F(DragOut, MovingMoreThanFourPointsStartsTheDrag) {
  const ShelfEntry entry = fileEntry("/home/u/a.txt");
  auto made = row(entry);
  DragRecord record;
  record.install(made->itemView(), Qt::IgnoreAction);
  // Exactly 4 points is not yet more than four.
  drag(made->itemView(), {50, 50}, {54, 50});
  EXPECT_EQ(record.drags, 0);
  // Measured from the press at {50, 50} this is 3 across and 3 up, about 4.24 in a straight line.
  // Neither axis exceeds 4, so the limit is not applied to each axis alone, and the distance
  // counts from the press, not from the last move.
  mouse(made->itemView(), QEvent::MouseMove, {53, 47});
  EXPECT_EQ(record.drags, 1);
  EXPECT_EQ(record.urls, QList<QUrl>{QUrl::fromLocalFile("/home/u/a.txt")});
  // Later drag events of the same press start nothing.
  mouse(made->itemView(), QEvent::MouseMove, {80, 80});
  EXPECT_EQ(record.drags, 1);
}

TEST_F(DragOut, TheDragOffersTheOperationsOfTheShelf) {
  struct Case {
    TransferOperation operation;
    Qt::DropActions offered;
  };
  // Only the automatic setting leaves the choice between copy and move to the drop target.
  const Case cases[] = {{TransferOperation::auto_, Qt::CopyAction | Qt::MoveAction},
                        {TransferOperation::copy, Qt::CopyAction},
                        {TransferOperation::move, Qt::MoveAction}};
  for (const Case& c : cases) {
    auto made = row(fileEntry("/home/u/a.txt"), c.operation);
    DragRecord record;
    record.install(made->itemView(), Qt::IgnoreAction);
    drag(made->itemView(), {50, 50}, {60, 50});
    EXPECT_EQ(record.offered, c.offered);
  }
}

TEST_F(DragOut, ASelectionTravelsWholeAndItsStatesArePublishedAfterTheDragBegan) {
  const ShelfEntry first = fileEntry("/home/u/a.txt");
  const ShelfEntry second = fileEntry("/home/u/b.txt");
  auto made = row(first);
  DragRecord record;
  record.install(made->itemView(), Qt::CopyAction);
  // The view asks this callable what to carry, so the pressed row brings along an item it does not
  // show itself.
  made->itemView().itemsToDrag = [&](const ShelfItem&) { return Items{ShelfItem{first}, ShelfItem{second}}; };
  drag(made->itemView(), {50, 50}, {60, 60});
  EXPECT_EQ(record.urls, (QList<QUrl>{QUrl::fromLocalFile("/home/u/a.txt"), QUrl::fromLocalFile("/home/u/b.txt")}));
  EXPECT_TRUE(record.selfDragDuringDrag);
  EXPECT_FALSE(GlobalDragMonitor::isSelfDragActive);
  // No "states" yet: they are still waiting for the event loop, which first runs in the wait
  // below.
  EXPECT_EQ(record.events, (std::vector<std::string>{"drag", "completed", "draggedOut"}));
  // The first entry comes from the completion and the second from the drag-out; both must name the
  // same items.
  EXPECT_EQ(record.carried[0], record.carried[1]);
  EXPECT_EQ(record.carried[0].size(), 2u);
  EXPECT_EQ(record.operations, std::vector<std::uint32_t>{DragOperation::copy});
  // The pointer, in the shelf's coordinates (the primary screen is 900 high).
  EXPECT_EQ(record.points.front(), (ShelfPoint{300, 700}));
  EXPECT_TRUE(made->itemView().draggedItems().empty());
  EXPECT_FALSE(made->itemView().isDraggingSessionActive());
  ASSERT_TRUE(processEventsUntil([&] { return !record.states.empty(); }));
  // One publication covers both files rather than one for each.
  ASSERT_EQ(record.states.size(), 1u);
  EXPECT_EQ(record.states[0], (std::map<Uuid, ShelfSourceState>{{first.id, ShelfSourceState::verified},
                                                              {second.id, ShelfSourceState::verified}}));
}

TEST_F(DragOut, ARejectedDropRemovesNothing) {
  auto made = row(fileEntry("/home/u/a.txt"));
  DragRecord record;
  record.install(made->itemView(), Qt::IgnoreAction);
  drag(made->itemView(), {50, 50}, {60, 60});
  // IgnoreAction means that nobody took the drop. Neither "completed" nor "draggedOut" may appear,
  // since the items have to stay on the shelf.
  EXPECT_EQ(record.events, (std::vector<std::string>{"drag", "rejected"}));
  EXPECT_FALSE(GlobalDragMonitor::isSelfDragActive);
}

TEST_F(DragOut, AnyFileThatIsNotTheCapturedOneRefusesTheWholeDragOncePerPress) {
  const ShelfEntry verified = fileEntry("/home/u/a.txt");
  const ShelfEntry missing = fileEntry("/home/u/gone.txt");
  // Removed only after the entry was made, so the entry refers to a file that existed when it was
  // captured.
  fileSystem.removeItem("/home/u/gone.txt");
  auto made = row(verified);
  DragRecord record;
  record.install(made->itemView(), Qt::CopyAction);
  made->itemView().itemsToDrag = [&](const ShelfItem&) {
    return Items{ShelfItem{verified}, ShelfItem{missing}, ShelfItem{scrapEntry("note")}};
  };
  drag(made->itemView(), {50, 50}, {60, 60});
  // Still the same press: the refusal already given must not be repeated with each further move.
  mouse(made->itemView(), QEvent::MouseMove, {70, 70});
  mouse(made->itemView(), QEvent::MouseMove, {90, 90});
  EXPECT_EQ(record.drags, 0);
  // Unlike a drag that starts, a refused one publishes its states first and without a wait, so the
  // shelf knows which file is at fault before it hears the reason.
  EXPECT_EQ(record.events, (std::vector<std::string>{
                               "states", "refused: 원본을 찾을 수 없어 내보내지 않았습니다 — 항목은 선반에 남겨 두었습니다."}));
  // The scrap has no source file and therefore no state.
  EXPECT_EQ(record.states[0], (std::map<Uuid, ShelfSourceState>{{verified.id, ShelfSourceState::verified},
                                                              {missing.id, ShelfSourceState::missing}}));
  // The refusal names all three items, including the verified file and the scrap, because the drag
  // is refused as a whole.
  EXPECT_EQ(record.carried[0].size(), 3u);
  const auto lines = logger.lines();
  // Three moves went past the threshold, yet one line is logged.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const FakeLogger::Line& line) { return line.text.find("refused") != std::string::npos; }),
            1);
  // A new press tries again.
  mouse(made->itemView(), QEvent::MouseButtonRelease, {90, 90});
  drag(made->itemView(), {50, 50}, {60, 60});
  EXPECT_EQ(record.states.size(), 2u);
}

TEST_F(DragOut, FilesThatCannotBeCheckedAreRefused) {
  struct Case {
    const char* name;
    // A callable, so that each entry and its files are made only when its own case runs.
    std::function<ShelfEntry()> entry;
    const char* message;
  };
  const Case cases[] = {
      {"no captured identity",
       [&] {
         fileSystem.createFile("/home/u/plain.txt", 10);
         // The state says verified, but the reference is built from the URL alone. The stored
         // state does not replace a captured identity.
         return ShelfEntry(Uuid::random(), PasteboardSnapshot(url("/home/u/plain.txt")), FileReference(url("/home/u/plain.txt")),
                           ShelfSourceState::verified, std::nullopt);
       },
       "이 항목은 원본 확인 기록이 없어 내보내지 않았습니다 — 파일을 선반에 다시 올리십시오."},
      {"another file at the same place",
       [&] {
         ShelfEntry entry = fileEntry("/home/u/swapped.txt");
         // The swap follows the capture, so the path still exists and only the identity differs.
         replace("/home/u/swapped.txt");
         return entry;
       },
       "같은 자리에 다른 파일이 있어 내보내지 않았습니다 — 원본을 확인하십시오."},
      {"a second file that was never captured",
       [&] {
         ShelfEntry entry = fileEntry("/home/u/one.txt");
         fileSystem.createFile("/home/u/two.txt", 10);
         // The entry's reference covers the first file only; adding a second one to the snapshot
         // makes the whole entry unverifiable.
         entry.snapshot.items.push_back(PasteboardSnapshot(url("/home/u/two.txt")).items.front());
         return entry;
       },
       "이 항목은 원본 확인 기록이 없어 내보내지 않았습니다 — 파일을 선반에 다시 올리십시오."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto made = row(c.entry());
    DragRecord record;
    record.install(made->itemView(), Qt::CopyAction);
    drag(made->itemView(), {50, 50}, {60, 60});
    EXPECT_EQ(record.drags, 0);
    // Stops before the index below could run past the end: the states come first and the refusal
    // second.
    ASSERT_EQ(record.events.size(), 2u);
    EXPECT_EQ(record.events[1], std::string("refused: ") + c.message);
  }
}

TEST_F(DragOut, ScrapsPassWithoutProbesAndCarryTheirContents) {
  auto made = row(scrapEntry("hello"));
  DragRecord record;
  record.install(made->itemView(), Qt::CopyAction);
  drag(made->itemView(), {50, 50}, {60, 60});
  // States of a started drag arrive through the event loop, so it has to run once before their
  // absence means anything.
  QCoreApplication::processEvents();
  EXPECT_EQ(record.text, QStringLiteral("hello"));
  EXPECT_TRUE(record.states.empty());
  EXPECT_EQ(record.events, (std::vector<std::string>{"drag", "completed", "draggedOut"}));
}

TEST_F(DragOut, WritersAndPreviewsFollowTheContent) {
  ShelfEntry three = fileEntry("/home/u/1.txt");
  for (const char* path : {"/home/u/2.txt", "/home/u/3.txt"}) three.snapshot.items.push_back(PasteboardSnapshot(url(path)).items.front());
  // One writer is made for each item of the snapshot: three files give 3, two texts give 2, and an
  // empty snapshot gives none.
  EXPECT_EQ(ShelfDragPayload::pasteboardWriters(ShelfItem{three}).size(), 3u);
  PasteboardSnapshot twoItems = textSnapshot("a");
  twoItems.items.push_back(textSnapshot("b").items.front());
  EXPECT_EQ(ShelfDragPayload::pasteboardWriters(ShelfItem{ShelfEntry(Uuid::random(), twoItems, std::nullopt,
                                                                      ShelfSourceState::verified, std::nullopt)})
                .size(),
            2u);
  EXPECT_TRUE(ShelfDragPayload::pasteboardWriters(ShelfItem{ShelfEntry(Uuid::random(), PasteboardSnapshot(), std::nullopt,
                                                                       ShelfSourceState::verified, std::nullopt)})
                  .empty());

  // Bad TIFF bytes, good PNG bytes: the PNG is shown.
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  // The buffer is not opened by hand: Qt's image writer opens a closed device itself.
  red.save(&buffer, "PNG");
  PasteboardSnapshot image({PasteboardSnapshot::Item{
      {{std::string(PasteboardType::tiff), PasteboardValue::data(SharedString(std::string("not a tiff")))},
       {std::string(PasteboardType::png), PasteboardValue::data(SharedString(png.toStdString()))}}}});
  const QImage shown = ShelfDragPayload::previewImage(
      ShelfItem{ShelfEntry(Uuid::random(), image, std::nullopt, ShelfSourceState::verified, std::nullopt)}, services);
  ASSERT_FALSE(shown.isNull());
  // The middle pixel is taken from the preview's own size, which need not be the 8 by 8 of the
  // source.
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
}

TEST_F(DragOut, TheShelfMayRebuildWhileTheDragRuns) {
  const ShelfEntry entry = fileEntry("/home/u/a.txt");
  QPointer<ShelfFileRowView> made = row(entry).release();
  DragRecord record;
  record.install(made->itemView(), Qt::MoveAction);
  // Set after install, which would otherwise overwrite it. It records no "drag" event, hence the
  // list expected at the end.
  made->itemView().runDrag = [&](std::unique_ptr<QMimeData>, Qt::DropActions) {
    // The published states rebuild the shelf; the window system's loop runs on meanwhile.
    made->hide();
    made->deleteLater();
    QEventLoop loop;
    // One turn of a nested loop is enough to deliver the queued states while the drag is still
    // under way.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    // A nested loop does not carry out deletions requested outside it, so this one is sent
    // explicitly. The row can thus be gone before the drag's answer is returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return Qt::MoveAction;
  };
  drag(made->itemView(), {50, 50}, {60, 60});
  // Picks up a deletion still pending once the mouse event has been handled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(made.isNull());
  // The states arrived while the drag ran; the end still reaches the shelf, and the own-drag
  // flag is down.
  EXPECT_EQ(record.events, (std::vector<std::string>{"states", "completed", "draggedOut"}));
  EXPECT_FALSE(GlobalDragMonitor::isSelfDragActive);
  // Null after a passing run, so this frees the row only if it survived.
  delete made.data();
}

}  // namespace
