#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace trovane {

// What a screen reader is told about the shelf's own widgets, through Qt's accessibility
// interfaces: a role, a label, a value, hidden pictures, and a press that runs the control's
// action (see PressableControl).
struct ShelfAccessibility {
  static void setRole(QWidget& widget, QAccessible::Role role);
  static void setLabel(QWidget& widget, const QString& label);
  static void setValue(QWidget& widget, const QString& value);
  // A hidden widget is not listed: its interface has no role and reports itself invisible.
  static void setHidden(QWidget& widget, bool hidden);
  static bool isHidden(const QWidget& widget);
  static QString value(const QWidget& widget);

 private:
  static void installFactory();
};

}  // namespace trovane
