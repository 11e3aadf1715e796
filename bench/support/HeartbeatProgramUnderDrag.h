#pragma once

// The real program for a whole-process measurement of its GUI thread while a drag comes over it:
// started under its own Xvfb with its heartbeat on (TROVANE_GUI_HEARTBEAT=1 logs the longest gap
// between its 5 ms beats once a second), in QA mode, and the window a drag goes onto found: its
// open shelf, or its icon docked in an XEmbed tray.

#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <memory>
#include <optional>

namespace trovane::bench {

// Where the drag goes.
enum class DragTarget { shelf, trayIcon };

struct HeartbeatProgramUnderDrag {
  e2e::XvfbSession x;
  std::unique_ptr<e2e::TrovaneProgram> trovane;
  e2e::WindowTree windows;
  // None when the program did not get ready or its window did not come up.
  std::optional<e2e::ClientWindow> onto;

  HeartbeatProgramUnderDrag(const e2e::ScenarioFolder& folder, DragTarget target)
      : x({.folder = folder.path(), .tray = target == DragTarget::trayIcon}), windows(x.display()) {
    // Away from where the shelf comes up, so the pointer does not start over it.
    e2e::XTestInput(x.display()).moveTo(300, 200);
    trovane = std::make_unique<e2e::TrovaneProgram>(
        folder, e2e::TrovaneProgram::Options{.display = x.display(),
                                             .openShelf = target == DragTarget::shelf,
                                             .snapshots = false,
                                             .environment = {{"TROVANE_GUI_HEARTBEAT", "1"}}});
    if (!trovane->waitForReady()) return;
    if (target == DragTarget::shelf) {
      onto = windows.waitForSettledClass("Trovane");
    } else {
      // Docked and given its size: trayer holds the icon at a single pixel until it is sized.
      e2e::waitUntil(e2e::programDeadline, [&] {
        onto = windows.dockedIcon("Trovane");
        return onto && onto->width > 1;
      });
    }
  }
};

}  // namespace trovane::bench
