#pragma once

#include "app/items/DragOutDelivery.h"
#include "platform/Logger.h"
#include "platform/x11/X11SelectionOwnership.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QTimer>

#include <chrono>
#include <functional>

namespace trovane {

// Follows a drag-out on the toolkit's X connection: a SelectionRequest for XdndSelection says the
// target asked for the data, XdndFinished (bit 0 of its second word) whether it took the drop. A
// target that shows a menu after the drop (Dolphin) finishes only once the user chose, so the
// wait is long; the entry stays on the shelf meanwhile.
class X11DragOutDelivery final : public DragOutDelivery, public QAbstractNativeEventFilter {
 public:
  static constexpr std::chrono::seconds finishDeadline{60};

  X11DragOutDelivery(xcb_connection_t* toolkitConnection, Logger* logger);

  void begin() override;
  void checkHeldData() override;
  void whenFinished(std::function<void(const Outcome&)> done) override;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  // Follows one event of the toolkit's connection.
  void observe(const xcb_generic_event_t& event);

 private:
  void settle();

  xcb_connection_t* connection_;
  Logger* logger_;
  X11SelectionOwnership ownership_;
  xcb_atom_t xdndSelection_ = XCB_ATOM_NONE;
  xcb_atom_t xdndFinished_ = XCB_ATOM_NONE;
  bool active_ = false;
  Outcome outcome_;
  std::function<void(const Outcome&)> done_;
  QTimer deadline_;
};

}  // namespace trovane
