#pragma once

#include "app/items/DragOutDelivery.h"
#include "platform/Logger.h"
#include "platform/x11/X11SelectionOwnership.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QTimer>

#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace trovane {

// Follows a drag-out on the toolkit's X connection: a SelectionRequest for XdndSelection says the
// target asked for the data, XdndFinished (bit 0 of its second word) whether it took the drop. A
// target that shows a menu after the drop (Dolphin) finishes only once the user chose, so the
// wait is long; the entry stays on the shelf meanwhile.
//
// The toolkit serves the drag's data only to the target window, or to a request stamped with the
// time of its last position or of the drop. Nautilus asks from a helper window of its own with
// CurrentTime, which the toolkit refuses; so while the drag runs, a request from any window other
// than the target's is answered here, from the drag's data, whatever its time.
class X11DragOutDelivery final : public DragOutDelivery, public QAbstractNativeEventFilter {
 public:
  static constexpr std::chrono::seconds finishDeadline{60};

  X11DragOutDelivery(xcb_connection_t* toolkitConnection, Logger* logger);

  void begin(const QMimeData& data) override;
  void checkHeldData() override;
  void whenFinished(std::function<void(const Outcome&)> done) override;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  // Follows one event of the toolkit's connection; true when it answered it, so the toolkit must
  // not.
  bool observe(const xcb_generic_event_t& event);

  // The largest value answered here in one piece (no incremental transfer): the drag carries file
  // addresses and short texts.
  static constexpr std::size_t maximumServedBytes = 256 * 1024;

 private:
  void settle();
  // A value of the drag as one target asks for it.
  struct Value {
    xcb_atom_t type;
    QByteArray bytes;
  };
  std::optional<Value> valueFor(xcb_atom_t target);
  // Answers a request for the drag's data on the toolkit's behalf.
  void serve(const xcb_selection_request_event_t& request);
  std::string atomName(xcb_atom_t atom);

  xcb_connection_t* connection_;
  Logger* logger_;
  X11SelectionOwnership ownership_;
  xcb_atom_t xdndSelection_ = XCB_ATOM_NONE;
  xcb_atom_t xdndFinished_ = XCB_ATOM_NONE;
  xcb_atom_t xdndStatus_ = XCB_ATOM_NONE;
  xcb_atom_t targets_ = XCB_ATOM_NONE;
  xcb_atom_t utf8String_ = XCB_ATOM_NONE;
  bool active_ = false;
  // The drag's data by MIME type, as the toolkit offers it.
  std::map<std::string, QByteArray> offered_;
  // The window that answered the last XdndStatus: the current target.
  xcb_window_t target_ = XCB_WINDOW_NONE;
  Outcome outcome_;
  std::function<void(const Outcome&)> done_;
  QTimer deadline_;
};

}  // namespace trovane
