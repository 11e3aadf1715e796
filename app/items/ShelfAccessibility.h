#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace trovane {

// What a screen reader is told about the shelf's own widgets, through Qt's accessibility
// interfaces: a role, a label, a value, hidden pictures, and a press that runs the control's
// action (see PressableControl).
struct ShelfAccessibility {
  static void setRole(QWidget& widget, QAccessible::Role role);
  static void setLabel(QWidget& widget, const QString& label);
  static void setValue(QWidget& widget, const QString& value);
  // A hidden widget is passed over: its interface is a filler that reports itself invisible.
  static void setHidden(QWidget& widget, bool hidden);
  static bool isHidden(const QWidget& widget);
  static QString value(const QWidget& widget);
  // The widget's checked state (and that it can be checked at all), as a segment of a control
  // that shows one choice.
  static void setChecked(QWidget& widget, bool checked);
  static bool isChecked(const QWidget& widget);
  // The widget's selected state (and that it can be selected at all).
  static void setSelected(QWidget& widget, bool selected);
  static bool isSelected(const QWidget& widget);

  // Named actions a screen reader offers beside the widget's own; each handler answers whether
  // it did anything. Replaces earlier ones. The handlers live as long as the widget.
  struct CustomAction {
    QString name;
    std::function<bool()> handler;
  };
  static void setCustomActions(QWidget& widget, std::vector<CustomAction> actions);
  static QStringList customActionNames(const QWidget& widget);
  // Runs the named custom action; false when the widget has none of that name or it failed.
  static bool performCustomAction(QWidget& widget, const QString& name);

 private:
  static void installFactory();
};

}  // namespace trovane
