#include "core/policy/drag/DragActivationGate.h"
#include "core/policy/drag/DragMonitorEventPolicy.h"
#include "core/policy/drag/DragMonitorPointerSession.h"
#include "tests/core/policy/drag/ShakeTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace trovane {
namespace {

using testing::monitorShakeConfiguration;
using testing::zigzag;

// Drives the gate, the session and the event policy in the order the global drag monitor calls
// them, and records what the monitor would report to its owner.
struct MonitorDriver {
  DragPasteboardState pasteboard{1, false};
  bool selfDragActive = false;
  std::optional<std::string> frontmostBundleIdentifier;
  std::optional<std::string> frontmostProcessName;

  DragActivationGate gate{[this] { return pasteboard; }};
  DragMonitorPointerSession session{ShakeDetector(monitorShakeConfiguration())};

  int shakes = 0;
  int dragChanges = 0;
  int dragEnds = 0;

  void mouseDown(DragMonitorModifierFlags flags = {}) {
    const bool ignore = DragMonitorEventPolicy{flags}.shouldIgnoreForShelfActivation();
    session.begin(ignore);
    if (ignore) {
      gate.endPointerSession();
    } else {
      gate.beginPointerSession();
    }
  }

  void dragged(const PointerSample& sample, DragMonitorModifierFlags flags = {}) {
    const auto decision =
        session.dragged(sample, DragMonitorEventPolicy{flags}.shouldIgnoreForShelfActivation());
    if (std::holds_alternative<DragMonitorPointerDecision::ShelfDragChanged>(decision)) {
      ++dragChanges;
    } else if (std::holds_alternative<DragMonitorPointerDecision::ActivationCandidate>(decision)) {
      const DragMonitorEventPolicy withFrontmost{flags, frontmostBundleIdentifier, frontmostProcessName};
      if (selfDragActive || withFrontmost.shouldIgnoreForShelfActivation()) {
        gate.endPointerSession();
        session.begin(true);
      } else if (!gate.shouldActivateShelf()) {
        session.rejectActivationCandidate();
      } else {
        session.confirmShelfActivated();
        ++dragChanges;
        ++shakes;
      }
    }
  }

  void drag(const std::vector<PointerSample>& stream, DragMonitorModifierFlags flags = {}) {
    for (const auto& sample : stream) dragged(sample, flags);
  }

  void mouseUp() {
    const bool activated = session.end();
    gate.endPointerSession();
    if (activated) ++dragEnds;
  }
};

TEST(ShakeActivationTest, AShakeDuringARealDragSummonsOnceAndFollowsThePress) {
  MonitorDriver monitor;
  monitor.mouseDown();
  monitor.pasteboard = {2, true};  // the drag source wrote the drag pasteboard
  monitor.drag(zigzag(4));
  EXPECT_EQ(monitor.shakes, 1);
  EXPECT_EQ(monitor.dragChanges, 1);
  monitor.drag(zigzag(8, 30, 1.0));  // another shake in the same press is only movement
  EXPECT_EQ(monitor.shakes, 1);
  EXPECT_EQ(monitor.dragChanges, 9);
  monitor.mouseUp();
  EXPECT_EQ(monitor.dragEnds, 1);
}

TEST(ShakeActivationTest, RefusedActivationsEndThePressExceptWithoutARealDrag) {
  struct Case {
    const char* name;
    void (*arrange)(MonitorDriver&);
    DragMonitorModifierFlags heldDuringTheShake;
    bool pressStaysOpen;  // a later shake in the same press can still summon once allowed
  };
  const Case cases[] = {
      {"the program's own drag-out", [](MonitorDriver& m) { m.selfDragActive = true; }, {}, false},
      {"Command and Shift held", [](MonitorDriver&) {}, DragMonitorModifierFlags::command | DragMonitorModifierFlags::shift,
       false},
      {"a screenshot tool frontmost by identifier",
       [](MonitorDriver& m) { m.frontmostBundleIdentifier = "com.apple.screencaptureui"; }, {}, false},
      {"a screenshot tool frontmost by name", [](MonitorDriver& m) { m.frontmostProcessName = "ScreenShot"; }, {},
       false},
      {"no real drag (the drag pasteboard was not written)", [](MonitorDriver&) {}, {}, true},
  };
  for (const auto& c : cases) {
    MonitorDriver monitor;
    c.arrange(monitor);
    const bool realDrag = !c.pressStaysOpen;
    monitor.mouseDown();
    if (realDrag) monitor.pasteboard = {2, true};
    monitor.drag(zigzag(4), c.heldDuringTheShake);
    EXPECT_EQ(monitor.shakes, 0) << c.name;

    // The obstacle goes away within the same press and the user shakes again.
    monitor.selfDragActive = false;
    monitor.frontmostBundleIdentifier.reset();
    monitor.frontmostProcessName.reset();
    monitor.pasteboard = {3, true};
    monitor.drag(zigzag(4, 30, 1.0));
    EXPECT_EQ(monitor.shakes, c.pressStaysOpen ? 1 : 0) << c.name;
    monitor.mouseUp();
    EXPECT_EQ(monitor.dragEnds, c.pressStaysOpen ? 1 : 0) << c.name;

    // The next press is judged afresh.
    monitor.mouseDown();
    monitor.pasteboard = {4, true};
    monitor.drag(zigzag(4, 30, 3.0));
    EXPECT_EQ(monitor.shakes, c.pressStaysOpen ? 2 : 1) << c.name;
  }
}

TEST(ShakeActivationTest, APressBegunWithCommandAndShiftNeverSummons) {
  MonitorDriver monitor;
  monitor.mouseDown(DragMonitorModifierFlags::command | DragMonitorModifierFlags::shift);
  monitor.pasteboard = {2, true};
  monitor.drag(zigzag(12));  // the keys are released at once, the shake goes on
  EXPECT_EQ(monitor.shakes, 0);
  EXPECT_EQ(monitor.dragChanges, 0);
  monitor.mouseUp();
  EXPECT_EQ(monitor.dragEnds, 0);
}

TEST(ShakeActivationTest, ADragEventWithoutAMouseDownCannotSummon) {
  // The monitor started in the middle of a press: no change count was recorded.
  MonitorDriver monitor;
  monitor.pasteboard = {2, true};
  monitor.drag(zigzag(8));
  EXPECT_EQ(monitor.shakes, 0);
}

}  // namespace
}  // namespace trovane
