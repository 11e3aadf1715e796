#pragma once

#include <string>

class QWidget;

namespace trovane {

// What the shelf's floating windows (the panel, the result display) ask of the desktop beyond
// their Qt window flags: every desktop, no task-bar or pager entry, and rounded corners that stay
// clear without a compositor. Works on the X11 connection of Qt; elsewhere (offscreen tests) it
// does nothing.
struct FloatingWindowHints {
  // Call before the first show, then once the window is mapped (right after `show()`): the window
  // joins every desktop (_NET_WM_DESKTOP 0xFFFFFFFF, STICKY, SKIP_TASKBAR, SKIP_PAGER).
  static void prepareForAllDesktops(QWidget& window);
  static void requestAllDesktops(QWidget& window);
  // Whether a compositing manager blends translucent windows now.
  static bool compositorRunning();
  // Names the window's class apart from the program's own windows, before it is shown.
  static void setWindowClass(QWidget& window, const std::string& instance, const std::string& className);
  // Rounded corners of `radius` points: through translucency with a compositor, else through a
  // shape mask of the rounded rectangle (plain X servers show clear pixels black).
  static void roundCorners(QWidget& window, double radius);
};

}  // namespace trovane
