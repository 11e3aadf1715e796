/*
 * Checks what the tray icon's drop handling accepts and in which order it calls the shelf. The
 * fixture builds the shelf from callbacks that write to one log, so a test can compare the whole
 * sequence of calls. After a drag has entered and moved, a drop takes one of three roads: a live
 * drop stored during the call, a copied drop whose reader is passed on, or a pending drop whose
 * outcome comes later. Promised files arrive through a delivery object that may outlive both the
 * drop and the controller.
 */
#include "app/shell/StatusItemDropController.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "core/policy/preferences/PreferenceValues.h"
#include "platform/memory/MemoryPasteboard.h"
#include "tests/core/model/PasteboardValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <string>
#include <vector>

namespace trovane {
namespace {

using snapshot_content::item;
using snapshot_content::text;

constexpr std::string_view promiseType = "XdndDirectSave0";

// Makes one writer for each item, so a promise and ordinary text can stand side by side as
// separate items of a drop. An empty list skips the write.
std::unique_ptr<MemoryPasteboard> pasteboardWith(const std::vector<PasteboardSnapshot::Item>& items) {
  auto pasteboard = std::make_unique<MemoryPasteboard>("drag");
  std::vector<std::shared_ptr<const PasteboardWriting>> writers;
  for (const auto& each : items) {
    writers.push_back(std::make_shared<const PasteboardSnapshotItemWriter>(each, std::vector<std::string>{}));
  }
  if (!writers.empty()) {
    EXPECT_TRUE(pasteboard->writeObjects(writers));
  }
  return pasteboard;
}

ShelfEntry entryNamed(const std::string& title) {
  return ShelfEntry(Uuid::random(), PasteboardSnapshot({item({{PasteboardType::string, text(title)}})}), std::nullopt,
                    ShelfSourceState::verified, std::nullopt);
}

// The shelf side of the drops, recorded: each store refuses `refusePerStore` items as if the
// shelf were full.
class DropTest : public ::testing::Test {
 protected:
  DropTest() {
    StatusItemDropController::Shelf shelf;
    shelf.cancelAutoHide = [this] { log.push_back("cancel"); };
    // Reads the field at the time of the call, so a test can change operation after the controller
    // was built and see whether the new value is used.
    shelf.defaultOperation = [this] { return operation; };
    shelf.storeSnapshot = [this](const PasteboardSnapshot& snapshot, ShelfPoint point, TransferOperation op, int omissions) {
      log.push_back("snapshot " + snapshot.displayTitle() + " at " + std::to_string(int(point.x)) + "," +
                    std::to_string(int(point.y)) + " " + DefaultTransferOperationPreference::storedValue(op) + " after " + std::to_string(omissions));
      // The return value is the running count of refused items, not the count for this store
      // alone. With refusePerStore at 1, a store given 0 returns 1, and the next one, given that
      // 1, returns 2.
      return omissions + refusePerStore;
    };
    shelf.storeEntry = [this](const ShelfEntry& entry, ShelfPoint, TransferOperation op, int omissions) {
      log.push_back("entry " + entry.snapshot.displayTitle() + " " + DefaultTransferOperationPreference::storedValue(op) + " after " +
                    std::to_string(omissions));
      return omissions + refusePerStore;
    };
    shelf.storeDropped = [this](std::function<PasteboardSnapshot()> read, ShelfPoint point, TransferOperation op,
                               StatusItemDropController::DropWatch watch) {
      // Nothing is read or finished here: the reader and the watch are kept so that the test can
      // play the shelf's later work itself, after the drop has returned.
      watches.push_back(std::move(watch));
      log.push_back("dropped at " + std::to_string(int(point.x)) + "," + std::to_string(int(point.y)) + " " +
                    DefaultTransferOperationPreference::storedValue(op));
      handedOver.push_back(std::move(read));
    };
    shelf.showStatus = [this](ShelfPoint, const std::string& message) { log.push_back("status " + message); };
    shelf.sourceGaveUpLine = [] { return std::string("nothing came"); };
    controller = std::make_unique<StatusItemDropController>(std::move(shelf), std::vector<std::string>{std::string(promiseType)});
  }

  std::vector<std::string> log;
  // The readers of the copied drops, as the shelf got them (it calls them off the GUI thread).
  std::vector<std::function<PasteboardSnapshot()>> handedOver;
  // How each handed-over drop is to end, as the shelf got it.
  std::vector<StatusItemDropController::DropWatch> watches;
  TransferOperation operation = TransferOperation::copy;
  int refusePerStore = 0;
  std::unique_ptr<StatusItemDropController> controller;
  const ShelfPoint point{100, 200};
};

// What the icon answers while a drag enters and moves over it, from the look at its formats made
// on entry: the data itself is not read again on any pointer event.
TEST_F(DropTest, HoverAnswersComeFromTheLookTakenOnEntry) {
  struct Case {
    const char* name;
    bool offersContent;
    bool isOwnDrag;
    bool taken;
  };
  const Case cases[] = {
      {"readable content or a promise", true, false, true},
      {"nothing this program reads", false, false, false},
      {"a drag of this program", true, true, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(controller->dragEntered(each.offersContent, each.isOwnDrag), each.taken);
    EXPECT_EQ(controller->dragIsOver(), each.taken);
    // A move isn't told again whether the drag offers content, so the answer has to come from what
    // dragEntered() kept. dragExited() must clear that, since one controller serves all the cases.
    EXPECT_EQ(controller->dragUpdated(each.isOwnDrag), each.taken);
    controller->dragExited();
    EXPECT_FALSE(controller->dragIsOver());
    EXPECT_FALSE(controller->dragUpdated(each.isOwnDrag)) << "a move after the drag left is not taken";
  }
  EXPECT_TRUE(log.empty());
}

// A drop without promises was copied out of its event: the icon answers at once and hands the
// copy's reader to the shelf unread, near the drop point, with the operation read afresh.
TEST_F(DropTest, CopiedDropsAreHandedToTheShelfUnread) {
  struct Case {
    const char* name;
    bool isReadable;
    bool isOwnDrag;
    TransferOperation operation;
    bool taken;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"readable copy", true, false, TransferOperation::copy, true, {"cancel", "dropped at 100,200 copy"}},
      {"operation changed since", true, false, TransferOperation::move, true, {"cancel", "dropped at 100,200 move"}},
      {"nothing readable in the copy", false, false, TransferOperation::copy, false, {}},
      {"a drag of this program", true, true, TransferOperation::copy, false, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    log.clear();
    handedOver.clear();
    operation = each.operation;
    // Content is offered on entry even where the copy proves unreadable, so that refusal comes
    // from the drop's own check and not from the hover.
    controller->dragEntered(true, each.isOwnDrag);
    int reads = 0;
    const auto read = [&reads] {
      ++reads;
      return PasteboardSnapshot({item({{PasteboardType::string, text("hello")}})});
    };
    EXPECT_EQ(controller->performCopiedDrop(each.isReadable, read, each.isOwnDrag, point), each.taken);
    EXPECT_FALSE(controller->dragIsOver());
    EXPECT_FALSE(controller->dragUpdated(false)) << "the drop ended the drag";
    EXPECT_EQ(log, each.log);
    EXPECT_EQ(reads, 0) << "the drop is read by the shelf, off the GUI thread";
    ASSERT_EQ(handedOver.size(), each.taken ? 1u : 0u);
    if (each.taken) {
      // Has to follow the check that reads is still 0, since this call raises it. The reader
      // refers to this round's counter, and handedOver is cleared before the next round uses it.
      EXPECT_EQ(handedOver.front()().displayTitle(), "hello");
    }
  }
}

TEST_F(DropTest, ALiveDropOfThisProgramOrOfNothingReadableIsRefused) {
  const auto plainText = pasteboardWith({item({{PasteboardType::string, text("hello")}})});
  const auto unreadable = pasteboardWith({item({{"application/x-unknown", text("?")}})});
  // The text is readable, so this refusal rests on the drag being the program's own; the next one
  // rests on the unknown type. The log stays empty, so neither touches the shelf.
  EXPECT_FALSE(controller->performDrop(*plainText, true, point, {}));
  EXPECT_FALSE(controller->performDrop(*unreadable, false, point, {}));
  EXPECT_TRUE(log.empty());
}

TEST_F(DropTest, OrdinaryContentLandsOnTheShelfNearTheDropPoint) {
  const auto plainText = pasteboardWith({item({{PasteboardType::string, text("hello")}})});
  controller->dragEntered(true, false);
  EXPECT_TRUE(controller->performDrop(*plainText, false, point, {}));
  EXPECT_FALSE(controller->dragIsOver());
  EXPECT_EQ(log, (std::vector<std::string>{"cancel", "snapshot hello at 100,200 copy after 0"}));
}

TEST_F(DropTest, PromisedFilesFollowTheContentAndTheRefusedCountGrowsAcrossTheDrop) {
  refusePerStore = 1;
  const auto mixed = pasteboardWith({item({{PasteboardType::string, text("note")}}), item({{promiseType, text("a.png")}})});
  StatusItemDropController::PromiseDelivery later;
  const bool taken = controller->performDrop(*mixed, false, point, [&](const StatusItemDropController::PromiseDelivery& delivery) {
    delivery.storeFile(entryNamed("first"));  // one file arrives before the ingestion returns
    later = delivery;
    return true;
  });
  EXPECT_TRUE(taken);
  operation = TransferOperation::move;  // read afresh for every late file
  later.storeFile(entryNamed("second"));
  // Each store refuses one item: first gets 0 and returns 1, note gets 1 and returns 2, second
  // gets 2. The copy in later was made when the count stood at 1, so the count must be shared
  // between the drop and its deliveries, not kept in the copy. The file that arrives during the
  // ingestion is stored ahead of the ordinary content, and auto-hide is cancelled again before
  // each store.
  EXPECT_EQ(log, (std::vector<std::string>{"cancel", "entry first copy after 0", "cancel", "snapshot note at 100,200 copy after 1",
                                           "cancel", "entry second move after 2"}));
}

TEST_F(DropTest, FailuresBeforeTheIngestionReturnsShowOnceAfterItAndLaterOnesAtOnce) {
  const auto promised = pasteboardWith({item({{promiseType, text("a.png")}})});
  StatusItemDropController::PromiseDelivery later;
  EXPECT_TRUE(controller->performDrop(*promised, false, point, [&](const StatusItemDropController::PromiseDelivery& delivery) {
    delivery.reportFailure("first");
    delivery.reportFailure("second");
    later = delivery;
    return true;
  }));
  // Early messages are held back until the ingestion has returned, and a newer one replaces the
  // older, so second is shown and first is not. After that a failure has nothing to wait for and
  // goes straight to the shelf.
  EXPECT_EQ(log, (std::vector<std::string>{"cancel", "status second"}));
  later.reportFailure("third");
  EXPECT_EQ(log.back(), "status third");
}

TEST_F(DropTest, LateDeliveriesAfterTheControllerIsGoneDoNothing) {
  const auto promised = pasteboardWith({item({{promiseType, text("a.png")}})});
  StatusItemDropController::PromiseDelivery later;
  controller->performDrop(*promised, false, point, [&](const StatusItemDropController::PromiseDelivery& delivery) {
    later = delivery;
    return true;
  });
  log.clear();
  // The copied delivery lives on after this, so both its calls have to notice that the controller
  // is gone before they use it.
  controller.reset();
  later.storeFile(entryNamed("late"));
  later.reportFailure("late");
  EXPECT_TRUE(log.empty());
}

TEST_F(DropTest, ADropWithoutPromisesOrContentFails) {
  const auto promisedButEmpty = pasteboardWith({item({{promiseType, text("a.png")}})});
  // The receiver found nothing it could take after all.
  EXPECT_FALSE(controller->performDrop(*promisedButEmpty, false, point,
                                       [](const StatusItemDropController::PromiseDelivery&) { return false; }));
  // Auto-hide isn't cancelled either: when the ingestion takes nothing and there is no ordinary
  // content, the shelf is left alone.
  EXPECT_TRUE(log.empty());
}


// Another program's drop taken from the toolkit: taken only when the icon took the drag as it
// moved; its outcome reaches the one who waits on it, and a source that went silent is told to the
// user near the drop point, a drop with nothing readable is not.
TEST_F(DropTest, PendingDropsAreTakenOnlyWhenTheDragWasTakenAndTellTheirOutcome) {
  struct Case {
    const char* name;
    bool entered;
    bool offersContent;
    // Empty means the drop lands. A value means it fails and is passed to the watch: true for a
    // source that gave up, false for a drop that held nothing readable.
    std::optional<bool> failedGivenUp;
    bool taken;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"taken drag that lands", true, true, std::nullopt, true, {"cancel", "dropped at 100,200 copy", "landed"}},
      {"source went silent", true, true, true, true, {"cancel", "dropped at 100,200 copy", "failed", "status nothing came"}},
      {"nothing readable", true, true, false, true, {"cancel", "dropped at 100,200 copy", "failed"}},
      {"drag the icon refused", true, false, std::nullopt, false, {}},
      {"no drag entered", false, true, std::nullopt, false, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    log.clear();
    handedOver.clear();
    watches.clear();
    controller->dragExited();
    if (each.entered) controller->dragEntered(each.offersContent, false);
    StatusItemDropController::DropWatch watch;
    watch.landed = [this](bool keptAny) { log.push_back(keptAny ? "landed" : "nothing kept"); };
    watch.failed = [this](bool) { log.push_back("failed"); };
    const auto read = [] { return PasteboardSnapshot({item({{PasteboardType::string, text("hello")}})}); };
    // The answer tells that the drop was accepted, before it is known whether the source delivers;
    // the outcome comes through the watch afterwards.
    EXPECT_EQ(controller->performPendingDrop(read, point, watch), each.taken);
    EXPECT_FALSE(controller->dragIsOver());
    ASSERT_EQ(watches.size(), each.taken ? 1u : 0u);
    if (each.taken) {
      if (each.failedGivenUp) {
        // This is the watch the controller passed to the shelf, not the test's own. Calling it
        // reaches the caller's watch first, which logs failed, and then, for true alone, shows the
        // status line.
        watches.front().failed(*each.failedGivenUp);
      } else {
        watches.front().landed(true);
      }
    }
    EXPECT_EQ(log, each.log);
  }
}

}  // namespace
}  // namespace trovane
