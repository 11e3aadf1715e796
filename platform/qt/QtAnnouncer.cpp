/*
 * Speaks text by renaming and reshowing one hidden-away widget, then handing an alert on it to a
 * delivery function. The widget is made at the first non-empty text and reused afterwards. A
 * factory installed with Qt gives it the notification role, recognising it by its object name.
 */
#include "platform/qt/QtAnnouncer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace trovane {

namespace {

constexpr const char* elementName = "trovaneAnnouncements";

// The live element is a notification to a screen reader, not a window of its own.
QAccessibleInterface* announcementElement(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // Null for other objects lets Qt go on to its other factories.
  if (!widget || widget->objectName() != QLatin1String(elementName)) return nullptr;
  return new QAccessibleWidget(widget, QAccessible::Notification);
}

}  // namespace

QtAnnouncer::QtAnnouncer() : QtAnnouncer([](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); }) {}

QtAnnouncer::QtAnnouncer(Delivery delivery) : delivery_(std::move(delivery)) {
  // A static initialiser runs once per process, so several announcers share one installed factory.
  static const bool installed = [] {
    QAccessible::installFactory(announcementElement);
    return true;
  }();
  (void)installed;
}

QtAnnouncer::~QtAnnouncer() = default;

void QtAnnouncer::announce(std::string_view text) {
  if (text.empty()) return;
  lastAnnouncement_ = std::string(text);
  if (!element_) {
    element_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                                                      Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    element_->setAttribute(Qt::WA_ShowWithoutActivating);
    // Must be set before the element's accessible interface is first requested, or
    // announcementElement would not recognise it.
    element_->setObjectName(QLatin1String(elementName));
    element_->setAccessibleDescription(QStringLiteral("Trovane"));
    // Off the screen: it is there for the accessibility bus only.
    element_->setGeometry(-10, -10, 1, 1);
    if (prepareElement) prepareElement(*element_);
  }
  element_->hide();
  element_->setAccessibleName(QString::fromUtf8(text.data(), qsizetype(text.size())));
  element_->show();
  // The event lives on the stack, so a delivery must not keep a reference to it.
  QAccessibleEvent alert(element_.get(), QAccessible::Alert);
  delivery_(alert);
}

}  // namespace trovane
