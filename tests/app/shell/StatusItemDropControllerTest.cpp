#include "app/shell/StatusItemDropController.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "core/policy/preferences/PreferenceValues.h"
#include "platform/memory/MemoryPasteboard.h"
#include "tests/core/model/PasteboardValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovane {
namespace {

using snapshot_content::item;
using snapshot_content::text;

constexpr std::string_view promiseType = "XdndDirectSave0";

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
    shelf.defaultOperation = [this] { return operation; };
    shelf.storeSnapshot = [this](const PasteboardSnapshot& snapshot, ShelfPoint point, TransferOperation op, int omissions) {
      log.push_back("snapshot " + snapshot.displayTitle() + " at " + std::to_string(int(point.x)) + "," +
                    std::to_string(int(point.y)) + " " + DefaultTransferOperationPreference::storedValue(op) + " after " + std::to_string(omissions));
      return omissions + refusePerStore;
    };
    shelf.storeEntry = [this](const ShelfEntry& entry, ShelfPoint, TransferOperation op, int omissions) {
      log.push_back("entry " + entry.snapshot.displayTitle() + " " + DefaultTransferOperationPreference::storedValue(op) + " after " +
                    std::to_string(omissions));
      return omissions + refusePerStore;
    };
    shelf.showStatus = [this](ShelfPoint, const std::string& message) { log.push_back("status " + message); };
    controller = std::make_unique<StatusItemDropController>(std::move(shelf), std::vector<std::string>{std::string(promiseType)});
  }

  std::vector<std::string> log;
  TransferOperation operation = TransferOperation::copy;
  int refusePerStore = 0;
  std::unique_ptr<StatusItemDropController> controller;
  const ShelfPoint point{100, 200};
};

TEST_F(DropTest, TakesReadableContentAndPromisesButNeverItsOwnDrags) {
  const auto plainText = pasteboardWith({item({{PasteboardType::string, text("hello")}})});
  const auto promised = pasteboardWith({item({{promiseType, text("name.png")}})});
  const auto unreadable = pasteboardWith({item({{"application/x-unknown", text("?")}})});
  const auto empty = pasteboardWith({});

  EXPECT_TRUE(controller->dragEntered(*plainText, false));
  EXPECT_TRUE(controller->dragIsOver());
  controller->dragExited();
  EXPECT_FALSE(controller->dragIsOver());
  EXPECT_TRUE(controller->dragEntered(*promised, false));
  EXPECT_FALSE(controller->dragEntered(*plainText, true));
  EXPECT_FALSE(controller->dragIsOver());
  EXPECT_FALSE(controller->dragEntered(*unreadable, false));
  EXPECT_FALSE(controller->dragEntered(*empty, false));
  EXPECT_FALSE(controller->dragUpdated(*plainText, true));
  EXPECT_TRUE(controller->dragUpdated(*plainText, false));

  EXPECT_FALSE(controller->performDrop(*plainText, true, point, {}));
  EXPECT_FALSE(controller->performDrop(*unreadable, false, point, {}));
  EXPECT_TRUE(log.empty());
}

TEST_F(DropTest, OrdinaryContentLandsOnTheShelfNearTheDropPoint) {
  const auto plainText = pasteboardWith({item({{PasteboardType::string, text("hello")}})});
  controller->dragEntered(*plainText, false);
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
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace trovane
