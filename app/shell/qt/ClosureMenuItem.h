#pragma once

#include <QAction>

#include <functional>

namespace trovane {

// A menu item that owns what it does: choosing it runs its handler. The status menu and the
// item views' context menus are made of these.
class ClosureMenuItem final : public QAction {
 public:
  // `keyEquivalent` is a single character chosen with Control ("q"), or empty for none.
  ClosureMenuItem(const QString& title, const QString& keyEquivalent, std::function<void()> handler,
                  QObject* parent = nullptr);

  // Runs the handler (what choosing the item does).
  void invoke();

 private:
  std::function<void()> handler_;
};

}  // namespace trovane
