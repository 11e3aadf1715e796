#pragma once

#include "tests/e2e/support/XDisplayConnection.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trovane::e2e {

// One client window as the X server knows it.
struct ClientWindow {
  xcb_window_t id = 0;
  std::string instanceName;  // WM_CLASS, first part
  std::string className;     // WM_CLASS, second part
  std::string title;         // _NET_WM_NAME, else WM_NAME
  bool viewable = false;     // mapped, and its parents too
  // Position on the root window and size.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int centerX() const { return x + width / 2; }
  int centerY() const { return y + height / 2; }
};

// Questions about the windows on a display: every window with a WM_CLASS, found through the
// whole tree (a window manager puts clients inside frames of its own).
class WindowTree {
 public:
  explicit WindowTree(const std::string& display);

  std::vector<ClientWindow> clientWindows() const;
  std::optional<ClientWindow> findByClass(const std::string& className) const;
  std::optional<ClientWindow> findByTitle(const std::string& title) const;
  // A viewable window of that class, waited for with the usual deadline.
  std::optional<ClientWindow> waitForViewableClass(const std::string& className) const;
  std::optional<ClientWindow> waitForViewableTitle(const std::string& title) const;
  // A viewable window of that class once it has kept its frame for half a second (a window that
  // moves or resizes in steps, as an eased summon does, has come to rest).
  std::optional<ClientWindow> waitForSettledClass(const std::string& className) const;
  std::optional<ClientWindow> waitForSettledTitle(const std::string& title) const;

  // A viewable window of that class docked in a tray: no larger than a tray icon and wholly on
  // the screen (a tray that is still making room for it shows it partly past the screen's edge).
  std::optional<ClientWindow> dockedIcon(const std::string& className) const;

  // Whether the window manager stacks `upper` above `lower` now (both among its clients in
  // _NET_CLIENT_LIST_STACKING, which runs bottom to top).
  bool isStackedAbove(xcb_window_t upper, xcb_window_t lower) const;

  const XDisplayConnection& connection() const { return x_; }

 private:
  void collect(xcb_window_t window, std::vector<ClientWindow>& found) const;
  std::optional<ClientWindow> describe(xcb_window_t window) const;
  std::optional<ClientWindow> waitForViewable(const std::function<std::optional<ClientWindow>()>& find) const;
  std::optional<ClientWindow> waitForSettled(const std::function<std::optional<ClientWindow>()>& find) const;

  XDisplayConnection x_;
};

}  // namespace trovane::e2e
