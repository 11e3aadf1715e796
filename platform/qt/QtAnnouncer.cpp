#include "platform/qt/QtAnnouncer.h"

#include <QAccessible>

namespace trovane {

QtAnnouncer::QtAnnouncer(QObject* source)
    : QtAnnouncer(source, [](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); }) {}

QtAnnouncer::QtAnnouncer(QObject* source, Delivery delivery) : source_(source), delivery_(std::move(delivery)) {}

void QtAnnouncer::announce(std::string_view text) { announce(text, source_); }

void QtAnnouncer::announce(std::string_view text, QObject* source) {
  if (text.empty() || source == nullptr) return;
  lastAnnouncement_ = std::string(text);
  QAccessibleEvent alert(source, QAccessible::Alert);
  delivery_(alert);
}

}  // namespace trovane
