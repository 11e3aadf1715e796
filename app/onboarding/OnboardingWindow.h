#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace trovane {

// The floating, titled window of the guide and of the permission panel: it stays on top, has a
// close box and no minimize button, and holds one content view edge to edge. Its owner watches
// its close events through `closeWatcher`, so that the close box goes the owner's way.
struct OnboardingWindow {
  static QWidget* make(const QString& title, QWidget& content, QObject& closeWatcher);
  // Hides the window and deletes it later (its own buttons may have led here); clears the pointer.
  static void retire(QPointer<QWidget>& window, QObject& closeWatcher);
};

}  // namespace trovane
