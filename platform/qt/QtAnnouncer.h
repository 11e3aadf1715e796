#pragma once

#include "platform/Announcer.h"

#include <QPointer>

#include <functional>
#include <string>

class QAccessibleEvent;
class QObject;

namespace trovane {

// Accessibility announcements on Qt 6.4, best effort: Qt 6.4 has no announcement event (6.8 adds
// one) and its alert event carries no text, so an alert is raised on the announcing element and
// the text is kept as `lastAnnouncement()`. Screen readers that follow alerts speak the element;
// the text itself reaches none until Qt can carry it. Nothing is sent while no accessibility
// client is active (Qt drops accessibility updates then). GUI thread only.
class QtAnnouncer final : public Announcer {
 public:
  // Where the alert goes: QAccessible::updateAccessibility, or a recorder in tests (Qt offers no
  // way to act as an active accessibility client).
  using Delivery = std::function<void(QAccessibleEvent& event)>;

  // `source` is the element announcements come from when no other is given (the shelf panel, or
  // the application's main widget); it may go away, then nothing is announced from it.
  explicit QtAnnouncer(QObject* source);
  QtAnnouncer(QObject* source, Delivery delivery);

  void announce(std::string_view text) override;
  void announce(std::string_view text, QObject* source);

  const std::string& lastAnnouncement() const { return lastAnnouncement_; }

 private:
  QPointer<QObject> source_;
  Delivery delivery_;
  std::string lastAnnouncement_;
};

}  // namespace trovane
