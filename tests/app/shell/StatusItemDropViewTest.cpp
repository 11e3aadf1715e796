#include "app/shell/qt/StatusItemDropView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

namespace trovane {
namespace {

// A drop whose sender takes its time: the event loop runs while the drop is handled, and the
// tray may let go of the icon meanwhile (or the drag ends and the catcher over the icon goes).
TEST(StatusItemDropViewTest, AViewRetiredWhileADropOnItIsHandledGoesOnlyOnceTheDropReturns) {
  StatusItemDropController::Shelf shelf;
  shelf.cancelAutoHide = [] {};
  shelf.defaultOperation = [] { return TransferOperation::copy; };
  shelf.storeSnapshot = [](const PasteboardSnapshot&, ShelfPoint, TransferOperation, int omissions) { return omissions; };
  shelf.storeEntry = [](const ShelfEntry&, ShelfPoint, TransferOperation, int omissions) { return omissions; };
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
