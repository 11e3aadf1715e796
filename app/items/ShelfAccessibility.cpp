#include "app/items/ShelfAccessibility.h"

#include "app/items/PressableControl.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace trovane {

namespace {

constexpr const char* roleProperty = "trovaneAccessibleRole";
constexpr const char* hiddenProperty = "trovaneAccessibilityHidden";
constexpr const char* valueProperty = "trovaneAccessibleValue";

class ShelfAccessibleWidget final : public QAccessibleWidget {
 public:
  ShelfAccessibleWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QAccessible::Role role() const override {
    return ShelfAccessibility::isHidden(*widget()) ? QAccessible::NoRole : QAccessibleWidget::role();
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (ShelfAccessibility::isHidden(*widget())) state.invisible = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (ShelfAccessibility::isHidden(*widget())) return {};
    if (kind == QAccessible::Value) return ShelfAccessibility::value(*widget());
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override {
    if (qobject_cast<PressableControl*>(widget()) && !ShelfAccessibility::isHidden(*widget())) {
      return {pressAction()};
    }
    return QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (auto* control = qobject_cast<PressableControl*>(widget()); control && action == pressAction()) {
      control->accessibilityPerformPress();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

QAccessibleInterface* shelfAccessibleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  const QVariant role = widget->property(roleProperty);
  const bool hidden = widget->property(hiddenProperty).toBool();
  if (!role.isValid() && !hidden) return nullptr;
  return new ShelfAccessibleWidget(widget, role.isValid() ? static_cast<QAccessible::Role>(role.toInt())
                                                          : QAccessible::NoRole);
}

}  // namespace

void ShelfAccessibility::installFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(shelfAccessibleFactory);
    return true;
  }();
  (void)installed;
}

void ShelfAccessibility::setRole(QWidget& widget, QAccessible::Role role) {
  installFactory();
  widget.setProperty(roleProperty, static_cast<int>(role));
}

void ShelfAccessibility::setLabel(QWidget& widget, const QString& label) {
  installFactory();
  widget.setAccessibleName(label);
}

void ShelfAccessibility::setValue(QWidget& widget, const QString& value) {
  installFactory();
  if (value == ShelfAccessibility::value(widget)) return;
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

}  // namespace trovane
