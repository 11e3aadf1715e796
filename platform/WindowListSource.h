#pragma once

#include "platform/ScreenSpace.h"

#include <string>
#include <vector>

namespace trovane {

// One on-screen application window as the window list reports it.
struct ListedWindow {
  // The program that owns it: its window class; "Finder" for a file manager's windows and
  // "Trovane" for this program's own, so that the drop feedback treats them as the Parts say.
  std::string ownerName;
  // Its outer frame (decorations included) in window-system coordinates.
  WindowSystemRect frame;
  bool operator==(const ListedWindow&) const = default;
};

// The ordinary application windows on screen now, front to back; desktop, docks, panels and
// unmapped windows are left out. Read afresh at each call; empty when there is no window list.
class WindowListSource {
 public:
  virtual ~WindowListSource() = default;
  virtual std::vector<ListedWindow> windowsFrontToBack() const = 0;
};

}  // namespace trovane
