// The tray icon's window taking drags on Qt's offscreen platform, with the shelf side recorded:
// what it reads of a drag while the drag passes and when it is dropped.
#include "app/shell/StatusItemDropController.h"
#include "app/shell/qt/StatusItemDropView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QPointer>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace trovane {
namespace {

// Drag data that counts how often each format is asked of it, as a source would be asked.
class CountingMimeData final : public QMimeData {
 public:
  mutable std::map<QString, int> reads;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    ++reads[mimeType];
    return QMimeData::retrieveData(mimeType, type);
  }
};

class StatusItemDropViewTest : public ::testing::Test {
 protected:
  StatusItemDropViewTest() {
    StatusItemDropController::Shelf shelf;
    shelf.cancelAutoHide = [] {};
    shelf.defaultOperation = [] { return TransferOperation::copy; };
    shelf.storeSnapshot = [this](const PasteboardSnapshot& snapshot, ShelfPoint, TransferOperation, int omissions) {
      log.push_back("live " + snapshot.displayTitle());
      return omissions;
    };
    shelf.storeEntry = [](const ShelfEntry&, ShelfPoint, TransferOperation, int omissions) { return omissions; };
    shelf.storeDropped = [this](std::function<PasteboardSnapshot()> read, ShelfPoint, TransferOperation,
                               StatusItemDropController::DropWatch) {
      log.push_back("copied");
      handedOver.push_back(std::move(read));
    };
    shelf.showStatus = [](ShelfPoint, const std::string&) {};
    controller = std::make_unique<StatusItemDropController>(std::move(shelf), std::vector<std::string>{"XdndDirectSave0"});
    view = std::make_unique<StatusItemDropView>(*controller, [this](const QMimeData&) {
      return StatusItemDropController::PromiseIngestion([this](const StatusItemDropController::PromiseDelivery&) {
        log.push_back("promises asked");
        return true;
      });
    });
  }

  // Enters, moves `moves` times, and drops: whether the entry, every move and the drop were taken.
  struct Answers {
    bool entered = false;
    bool everyMove = true;
    bool dropped = false;
  };
  // `beforeDrop` runs once the moves are over, before the drop.
  Answers dragAndDrop(QMimeData& data, int moves, const std::function<void()>& beforeDrop = {}) {
    Answers answers;
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &enter);
    answers.entered = enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    for (int move = 0; move < moves; ++move) {
      QDragMoveEvent event(at + QPoint(move % 3, 0), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view.get(), &event);
      answers.everyMove = answers.everyMove && event.isAccepted();
    }
    if (beforeDrop) beforeDrop();
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &drop);
    answers.dropped = drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    return answers;
  }

  std::vector<std::string> log;
  std::vector<std::function<PasteboardSnapshot()>> handedOver;
  std::unique_ptr<StatusItemDropController> controller;
  std::unique_ptr<StatusItemDropView> view;
};

// A drag of many files is judged by its offered types while it enters and moves (its list is not
// fetched then) and asked for its list once when it is dropped; the drop is a copy that outlives
// the drag's data, read only by the shelf.
TEST_F(StatusItemDropViewTest, ADropOfManyFilesIsCopiedAtOnceAndReadByTheShelf) {
  constexpr int files = 2000;
  auto data = std::make_unique<CountingMimeData>();
  QList<QUrl> urls;
  for (int file = 0; file < files; ++file) urls << QUrl::fromLocalFile(QStringLiteral("/tmp/dropped/%1.txt").arg(file));
  data->setUrls(urls);

  int readsBeforeDrop = -1;
  const Answers answers = dragAndDrop(*data, 40, [&] { readsBeforeDrop = int(data->reads.size()); });
  EXPECT_EQ(readsBeforeDrop, 0) << "no value is asked of the source while the drag passes over";
  EXPECT_TRUE(answers.entered);
  EXPECT_TRUE(answers.everyMove);
  EXPECT_TRUE(answers.dropped);
  EXPECT_FALSE(controller->dragIsOver());
  EXPECT_LE(data->reads[QStringLiteral("text/uri-list")], 1) << "once, for the drop's copy";
  EXPECT_EQ(log, (std::vector<std::string>{"copied"}));

  data.reset();
  ASSERT_EQ(handedOver.size(), 1u);
  const PasteboardSnapshot snapshot = handedOver.front()();
  EXPECT_EQ(snapshot.fileURLCount(), std::size_t(files));
  EXPECT_EQ(snapshot.firstFileURL()->lastPathComponent(), "0.txt");
}

// What the icon does with drags by what they offer: ordinary content is copied and handed over,
// promised files are asked for while the drop is live, and a drag of nothing readable is refused:
// when it enters if its types say so, else when its list turns out to name nothing at the drop.
TEST_F(StatusItemDropViewTest, EachKindOfDragTakesItsOwnRoad) {
  struct Case {
    const char* name;
    std::function<void(QMimeData&)> fill;
    bool offered;
    bool taken;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"a text", [](QMimeData& data) { data.setText(QStringLiteral("hello")); }, true, true, {"copied"}},
      {"one file", [](QMimeData& data) { data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/one.txt"))}); }, true,
       true, {"copied"}},
      {"a promised file",
       [](QMimeData& data) { data.setData(QStringLiteral("XdndDirectSave0"), QByteArray("name.png")); },
       true,
       true,
       {"promises asked"}},
      {"nothing readable", [](QMimeData& data) { data.setData(QStringLiteral("application/x-unknown"), "?"); }, false, false,
       {}},
      {"an empty URI list", [](QMimeData& data) { data.setData(QStringLiteral("text/uri-list"), ""); }, true, false, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    log.clear();
    handedOver.clear();
    QMimeData data;
    each.fill(data);
    const Answers answers = dragAndDrop(data, 3);
    EXPECT_EQ(answers.entered, each.offered);
    EXPECT_EQ(answers.everyMove, each.offered);
    EXPECT_EQ(answers.dropped, each.taken);
    EXPECT_EQ(log, each.log);
    for (const auto& read : handedOver) {
      EXPECT_TRUE(read().isReadable());
    }
  }
}

// A drop whose sender takes its time: the event loop runs while the drop is handled, and the
// tray may let go of the icon meanwhile (or the drag ends and the catcher over the icon goes).
TEST(StatusItemDropViewRetireTest, AViewRetiredWhileADropOnItIsHandledGoesOnlyOnceTheDropReturns) {
  StatusItemDropController::Shelf shelf;
  shelf.cancelAutoHide = [] {};
  shelf.defaultOperation = [] { return TransferOperation::copy; };
  shelf.storeSnapshot = [](const PasteboardSnapshot&, ShelfPoint, TransferOperation, int omissions) { return omissions; };
  shelf.storeEntry = [](const ShelfEntry&, ShelfPoint, TransferOperation, int omissions) { return omissions; };
  shelf.storeDropped = [](std::function<PasteboardSnapshot()>, ShelfPoint, TransferOperation,
                          StatusItemDropController::DropWatch) {};
  shelf.showStatus = [](ShelfPoint, const std::string&) {};
  StatusItemDropController controller(shelf, {"XdndDirectSave0"});

  QPointer<StatusItemDropView> view;
  bool stayedDuringTheDrop = false;
  bool askedForPromises = false;
  view = new StatusItemDropView(controller, [&](const QMimeData&) {
    return StatusItemDropController::PromiseIngestion([&](const StatusItemDropController::PromiseDelivery&) {
      askedForPromises = true;
      view->retire();
      // What a nested event loop would do with deferred deletions posted from inside it.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      stayedDuringTheDrop = !view.isNull();
      return true;
    });
  });
  view->show();
  QMimeData data;
  data.setData(QStringLiteral("XdndDirectSave0"), QByteArray("report.pdf"));
  // The toolkit hands the drop to the widget that took the drag.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view.data(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view.data(), &drop);

  EXPECT_TRUE(askedForPromises);
  EXPECT_TRUE(stayedDuringTheDrop);
  ASSERT_FALSE(view.isNull());
  EXPECT_FALSE(view->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull());

  // Retired with no drop going on, it goes at the next turn.
  QPointer<StatusItemDropView> idle = new StatusItemDropView(controller, {});
  idle->retire();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(idle.isNull());
}

}  // namespace
}  // namespace trovane
