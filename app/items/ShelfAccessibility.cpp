/*
 * Stores what a screen reader should learn about a widget on the widget itself, as dynamic
 * properties plus a child object for named actions, and reports it through a QAccessibleWidget
 * subclass. The setters install the factory before writing. When Qt asks for an interface, the
 * factory looks at the role and hidden properties and either builds the subclass or declines, and
 * the subclass then reads hidden, value, selection and actions afresh on each query. The role is
 * different: it is fixed when the interface is built, so it has to be set before Qt first asks for
 * one.
 */
#include "app/items/ShelfAccessibility.h"

#include "app/items/PressableControl.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace trovane {

namespace {

constexpr const char* accessibleRoleProperty = "trovaneAccessibleRole";
constexpr const char* hiddenProperty = "trovaneAccessibilityHidden";
constexpr const char* valueProperty = "trovaneAccessibleValue";
constexpr const char* selectedProperty = "trovaneAccessibleSelected";
constexpr const char* actionsObjectName = "trovaneAccessibilityActions";

// Holds a widget's custom actions as its child, so they go with it.
class CustomActions final : public QObject {
 public:
  CustomActions(QWidget* widget, std::vector<ShelfAccessibility::CustomAction> actions)
      : QObject(widget), actions(std::move(actions)) {
    setObjectName(actionsObjectName);
  }
  std::vector<ShelfAccessibility::CustomAction> actions;
};

// Looks at direct children only. The object name is the sole mark behind the static_cast, so no
// other child of a widget may carry it.
CustomActions* customActionsOf(const QWidget& widget) {
  for (QObject* child : widget.children()) {
    if (child->objectName() == QLatin1String(actionsObjectName)) return static_cast<CustomActions*>(child);
  }
  return nullptr;
}

class ShelfAccessibleWidget final : public QAccessibleWidget {
 public:
  ShelfAccessibleWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QAccessible::Role role() const override {
    // Hidden is checked per query, so switching it takes effect on an interface that already
    // exists.
    return ShelfAccessibility::isHidden(*widget()) ? QAccessible::NoRole : QAccessibleWidget::role();
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (ShelfAccessibility::isHidden(*widget())) state.invisible = true;
    // Tests that the property exists, not that it is true: setSelected(false) makes a widget
    // selectable but unselected, while a widget that never had the call is not selectable at all.
    if (widget()->property(selectedProperty).isValid()) {
      state.selectable = true;
      state.selected = ShelfAccessibility::isSelected(*widget());
    }
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (ShelfAccessibility::isHidden(*widget())) return {};
    if (kind == QAccessible::Value) return ShelfAccessibility::value(*widget());
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override {
    if (ShelfAccessibility::isHidden(*widget())) return {};
    // A pressable control lists the press alone; inherited and custom names are not added.
    if (qobject_cast<PressableControl*>(widget())) return {pressAction()};
    QStringList names = QAccessibleWidget::actionNames();
    for (const QString& name : ShelfAccessibility::customActionNames(*widget())) {
      // A custom action may reuse a name the base class offers. It is listed once, and doAction
      // tries the custom handler before the base class.
      if (!names.contains(name)) names << name;
    }
    return names;
  }

  void doAction(const QString& action) override {
    if (auto* control = qobject_cast<PressableControl*>(widget()); control && action == pressAction()) {
      control->accessibilityPerformPress();
      return;
    }
    if (ShelfAccessibility::customActionNames(*widget()).contains(action)) {
      ShelfAccessibility::performCustomAction(*widget(), action);
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// Decides by the widget's properties and ignores the class name. Returning null declines the
// object, which leaves Qt to find another interface for it.
QAccessibleInterface* shelfAccessibleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  const QVariant role = widget->property(accessibleRoleProperty);
  const bool hidden = widget->property(hiddenProperty).toBool();
  if (!role.isValid() && !hidden) return nullptr;
  // A widget that was only hidden still needs this interface to report itself invisible, so it is
  // built with NoRole.
  return new ShelfAccessibleWidget(widget, role.isValid() ? static_cast<QAccessible::Role>(role.toInt())
                                                          : QAccessible::NoRole);
}

}  // namespace

void ShelfAccessibility::installFactory() {
  // The static's initializer runs on the first call only, so every setter can call this freely.
  static const bool installed = [] {
    QAccessible::installFactory(shelfAccessibleFactory);
    return true;
  }();
  (void)installed;
}

void ShelfAccessibility::setRole(QWidget& widget, QAccessible::Role role) {
  installFactory();
  widget.setProperty(accessibleRoleProperty, static_cast<int>(role));
}

void ShelfAccessibility::setLabel(QWidget& widget, const QString& label) {
  installFactory();
  widget.setAccessibleName(label);
}

void ShelfAccessibility::setValue(QWidget& widget, const QString& value) {
  installFactory();
  // An unchanged value ends here, so no repeated change event reaches the screen reader.
  if (value == ShelfAccessibility::value(widget)) return;
  // Stored before the event goes out, so a client that reads back in response gets the new value.
  widget.setProperty(valueProperty, value);
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(&widget, value);
    QAccessible::updateAccessibility(&event);
  }
}

void ShelfAccessibility::setHidden(QWidget& widget, bool hidden) {
  installFactory();
  widget.setProperty(hiddenProperty, hidden);
}

bool ShelfAccessibility::isHidden(const QWidget& widget) { return widget.property(hiddenProperty).toBool(); }

QString ShelfAccessibility::value(const QWidget& widget) { return widget.property(valueProperty).toString(); }

void ShelfAccessibility::setSelected(QWidget& widget, bool selected) {
  installFactory();
  widget.setProperty(selectedProperty, selected);
}

bool ShelfAccessibility::isSelected(const QWidget& widget) { return widget.property(selectedProperty).toBool(); }

void ShelfAccessibility::setCustomActions(QWidget& widget, std::vector<CustomAction> actions) {
  installFactory();
  // The old holder goes first because the lookup returns the first match and would keep finding
  // it. Deleting null is harmless when there was none.
  delete customActionsOf(widget);
  new CustomActions(&widget, std::move(actions));
}

QStringList ShelfAccessibility::customActionNames(const QWidget& widget) {
  QStringList names;
  if (const CustomActions* holder = customActionsOf(widget)) {
    for (const auto& action : holder->actions) names << action.name;
  }
  return names;
}

// Runs the first action that has both this name and a handler, skipping a same-named one without a
// handler, and passes on the handler's own answer.
bool ShelfAccessibility::performCustomAction(QWidget& widget, const QString& name) {
  const CustomActions* holder = customActionsOf(widget);
  if (!holder) return false;
  for (const auto& action : holder->actions) {
    // A copy: the handler may replace the widget's actions while it runs.
    if (action.name == name && action.handler) return std::function<bool()>(action.handler)();
  }
  return false;
}

}  // namespace trovane
