#pragma once

class QWidget;

namespace trovane {

// Bringing a window the user asked for in front of the program's floating windows (the shelf,
// the guide), which stay above ordinary windows: while one of them shows, the new window stays
// on top as well, so it comes up above them rather than behind; it is raised and takes the
// keyboard focus.
struct FrontWindow {
  // Before a show: the window stays on top exactly when another shown top-level window of the
  // program does (tool tips and pop-ups aside). A shown window whose hint changes is hidden by
  // the toolkit: show it again afterwards.
  static void prepare(QWidget& window);
  // `prepare`, then show, raise and activate.
  static void present(QWidget& window);
  // Whether a shown top-level window of the program other than `window` stays on top.
  static bool floatingWindowShown(const QWidget& window);
};

}  // namespace trovane
