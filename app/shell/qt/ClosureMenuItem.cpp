/*
 * Routes the action's triggered signal, whether from a click, the shortcut or trigger(), to the
 * one stored handler.
 */
#include "app/shell/qt/ClosureMenuItem.h"

#include <QKeySequence>

namespace trovane {

ClosureMenuItem::ClosureMenuItem(const QString& title, const QString& keyEquivalent, std::function<void()> handler,
                                 QObject* parent)
    : QAction(title, parent), handler_(std::move(handler)) {
  if (!keyEquivalent.isEmpty()) setShortcut(QKeySequence(QStringLiteral("Ctrl+") + keyEquivalent.toUpper()));
  connect(this, &QAction::triggered, this, &ClosureMenuItem::invoke);
}

void ClosureMenuItem::invoke() {
  // Calling an empty std::function would throw, so an item without a handler does nothing.
  if (handler_) handler_();
}

}  // namespace trovane
