/*
 * Checks the gate that decides whether a mouse drag may open the shelf. beginPointerSession
 * records the pasteboard's change count, and shouldActivateShelf answers true once the count
 * differs and the content is readable. That answer lasts until the press ends or a new one begins.
 * Most tests use a scripted pasteboard that counts reads, since how often the gate reads is part
 * of what is checked; one runs against a real in-memory pasteboard.
 */
#include "core/policy/drag/DragActivationGate.h"

#include "core/model/FilePasteboardWriter.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "platform/memory/MemoryPasteboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace trovane {
namespace {

// A drag pasteboard whose state the test sets, counting how often each part is read.
struct ScriptedDragPasteboard {
  // The count at mouse-down, unless a test changes it before the press begins; the cases below are
  // chosen relative to 5.
  std::int64_t changeCount = 5;
  bool isReadable = true;
  int changeCountReads = 0;
  int readabilityReads = 0;

  // The returned gate calls back into this object, so the object must stay in place and outlive
  // the gate.
  DragActivationGate gate() {
    return DragActivationGate(
        [this] {
          ++changeCountReads;
          return changeCount;
        },
        [this] {
          ++readabilityReads;
          return isReadable;
        });
  }
};

TEST(DragActivationGateTest, ConfirmsOnlyAWrittenAndReadableDragPasteboard) {
  struct Case {
    const char* name;
    // Any difference from 5 counts as written, a smaller number too.
    std::int64_t countLater;
    bool readableLater;
    bool activates;
    int readabilityReads;
  };
  for (const Case c : {
           Case{"written and readable", 6, true, true, 1},
           Case{"not written since mouse-down (a window move)", 5, true, false, 0},
           Case{"written but nothing readable", 6, false, false, 1},
           Case{"count went down (the owner restarted) and readable", 2, true, true, 1},
       }) {
    ScriptedDragPasteboard pasteboard;
    auto gate = pasteboard.gate();
    gate.beginPointerSession();
    pasteboard.changeCount = c.countLater;
    pasteboard.isReadable = c.readableLater;
    EXPECT_EQ(gate.shouldActivateShelf(), c.activates) << c.name;
    // One read at mouse-down and one for the question. Readability is asked only after the count
    // has changed, so the unchanged case leaves it at 0.
    EXPECT_EQ(pasteboard.changeCountReads, 2) << c.name;
    EXPECT_EQ(pasteboard.readabilityReads, c.readabilityReads) << c.name;
  }
}

TEST(DragActivationGateTest, OnceConfirmedThePressAnswersTrueWithoutReading) {
  ScriptedDragPasteboard pasteboard;
  auto gate = pasteboard.gate();
  gate.beginPointerSession();
  pasteboard.changeCount = 6;
  ASSERT_TRUE(gate.shouldActivateShelf());
  // Unreadable and back at the recorded 5, so a gate that asked again would now answer false.
  pasteboard.isReadable = false;
  pasteboard.changeCount = 5;
  const int reads = pasteboard.changeCountReads + pasteboard.readabilityReads;
  EXPECT_TRUE(gate.shouldActivateShelf());
  EXPECT_TRUE(gate.shouldActivateShelf());
  EXPECT_EQ(pasteboard.changeCountReads + pasteboard.readabilityReads, reads);

  // A new press forgets the confirmation and records the count afresh.
  gate.beginPointerSession();
  // The new press recorded 5, and the count is still 5.
  EXPECT_FALSE(gate.shouldActivateShelf());
  pasteboard.changeCount = 7;
  EXPECT_FALSE(gate.shouldActivateShelf());  // still nothing readable
  pasteboard.isReadable = true;
  // A refusal is not remembered: the same press is asked again and confirms once the content
  // becomes readable.
  EXPECT_TRUE(gate.shouldActivateShelf());
}

TEST(DragActivationGateTest, WithoutAWatchedPressNothingIsReadAndNothingActivates) {
  ScriptedDragPasteboard pasteboard;
  auto gate = pasteboard.gate();
  pasteboard.changeCount = 9;
  EXPECT_FALSE(gate.shouldActivateShelf());  // never began
  gate.beginPointerSession();
  pasteboard.changeCount = 10;
  ASSERT_TRUE(gate.shouldActivateShelf());
  gate.endPointerSession();
  const int countReads = pasteboard.changeCountReads;
  EXPECT_FALSE(gate.shouldActivateShelf());  // confirmation ended with the press
  EXPECT_EQ(pasteboard.changeCountReads, countReads);
  // The single read comes from the confirmed press; neither the question before it nor the one
  // after it touched the pasteboard.
  EXPECT_EQ(pasteboard.readabilityReads, 1);
}

TEST(DragActivationGateTest, AStateProviderIsTheOnlyThingRead) {
  // Captured by reference, so changing state below changes what the gate reads next.
  DragPasteboardState state{5, true};
  int reads = 0;
  DragActivationGate gate([&] {
    ++reads;
    return state;
  });
  gate.beginPointerSession();
  EXPECT_EQ(reads, 1);
  EXPECT_FALSE(gate.shouldActivateShelf());  // 5 again
  EXPECT_EQ(reads, 2);
  state.changeCount = 6;
  EXPECT_TRUE(gate.shouldActivateShelf());  // asked once for the count, once for readability
  // One read at mouse-down, one for the unchanged count, and two for the confirming question.
  EXPECT_EQ(reads, 4);
}

// The drag pasteboard itself, as the application's gate reads it.
TEST(DragActivationGateTest, ReadsTheDragPasteboardsCountAndContent) {
  using Writers = std::vector<std::shared_ptr<const PasteboardWriting>>;
  const auto fileWriter = std::make_shared<FilePasteboardWriter>(*Url::fileUrl("/tmp/report.pdf"));
  const auto privateOnlyWriter = std::make_shared<PasteboardSnapshotItemWriter>(
      PasteboardSnapshot::Item{{{"com.example.private-drag", PasteboardValue::string(SharedString("x"))}}},
      std::vector<std::string>{});

  struct Case {
    const char* name;
    Writers writtenAfterMouseDown;  // empty: the drag pasteboard is left alone
    bool activates;
  };
  for (const auto& c : {
           Case{"a file dragged", {fileWriter}, true},
           Case{"only a private type dragged", {privateOnlyWriter}, false},
           Case{"a private item and a file dragged", {privateOnlyWriter, fileWriter}, true},
           Case{"a window moved", {}, false},
       }) {
    MemoryPasteboard drag("drag");
    drag.clearContents();
    // The leftover file is readable all along, so in the window case only the unchanged count
    // keeps the shelf closed.
    ASSERT_TRUE(drag.writeObjects({fileWriter}));  // left over from an earlier drag
    DragActivationGate gate(drag);
    gate.beginPointerSession();
    // The gate has recorded its count by now. Clearing and writing before beginPointerSession
    // would make the new drag look like a leftover.
    if (!c.writtenAfterMouseDown.empty()) {
      drag.clearContents();
      ASSERT_TRUE(drag.writeObjects(c.writtenAfterMouseDown)) << c.name;
    }
    EXPECT_EQ(gate.shouldActivateShelf(), c.activates) << c.name;
  }
}

// An empty function is refused at construction; otherwise it would throw std::bad_function_call
// only when first read, in the middle of a drag.
TEST(DragActivationGateTest, RefusesMissingReaders) {
  EXPECT_THROW(DragActivationGate(std::function<DragPasteboardState()>{}), std::invalid_argument);
  EXPECT_THROW(DragActivationGate(std::function<std::int64_t()>{}, [] { return true; }), std::invalid_argument);
  EXPECT_THROW(DragActivationGate([] { return std::int64_t{0}; }, std::function<bool()>{}), std::invalid_argument);
}

}  // namespace
}  // namespace trovane
