/*
 * Wraps a content view in a window and takes that window down again; both calls need the same
 * watcher, since retire() removes the filter make() installed.
 */
#include "app/onboarding/OnboardingWindow.h"

#include <QVBoxLayout>

namespace trovane {

QWidget* OnboardingWindow::make(const QString& title, QWidget& content, QObject& closeWatcher) {
  auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                          Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
  window->setWindowTitle(title);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  // From here the window owns the content and deletes it with itself.
  content.setParent(window);
  layout->addWidget(&content);
  window->installEventFilter(&closeWatcher);
  return window;
}

void OnboardingWindow::retire(QPointer<QWidget>& window, QObject& closeWatcher) {
  if (window) {
    // The filter goes first, so the watcher hears nothing from a window awaiting deletion.
    window->removeEventFilter(&closeWatcher);
    window->hide();
    window->deleteLater();
  }
  window = nullptr;
}

}  // namespace trovane
