#pragma once

#include "platform/Announcer.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QAccessibleEvent;

namespace trovane {

// Accessibility announcements through a live element. Qt 6.4 has no announcement event (6.8
// adds one) and drops events of objects without an accessible interface, so the announcer keeps
// one element of its own: a notification, a one-pixel window off the screen that takes no input
// and no focus, whose accessible name is the last text announced. Each announcement renames it
// (the name change carries the text on the accessibility bus), shows it afresh (a screen reader
// speaks a notification as it appears) and raises an alert on it. Nothing reaches the bus while
// no accessibility client is active (Qt sends no updates then). GUI thread only.
class QtAnnouncer final : public Announcer {
 public:
  // Where the alert goes: QAccessible::updateAccessibility, or a recorder in tests (Qt offers no
  // way to act as an active accessibility client).
  using Delivery = std::function<void(QAccessibleEvent& event)>;

  QtAnnouncer();
  explicit QtAnnouncer(Delivery delivery);
  ~QtAnnouncer() override;

  void announce(std::string_view text) override;

  // Called once with the live element, before it is first shown (the window system's names).
  std::function<void(QWidget& element)> prepareElement;

  const std::string& lastAnnouncement() const { return lastAnnouncement_; }
  // The element that carries the texts; none before the first announcement.
  QWidget* liveElement() const { return element_.get(); }

 private:
  Delivery delivery_;
  std::string lastAnnouncement_;
  std::unique_ptr<QWidget> element_;
};

}  // namespace trovane
