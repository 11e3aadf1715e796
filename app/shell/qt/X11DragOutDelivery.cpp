#include "app/shell/qt/X11DragOutDelivery.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace trovane {
namespace {

constexpr std::string_view category = "shelf";

}  // namespace

X11DragOutDelivery::X11DragOutDelivery(xcb_connection_t* toolkitConnection, Logger* logger)
    : connection_(toolkitConnection), logger_(logger), ownership_(toolkitConnection) {
  xdndSelection_ = X11SelectionOwnership::internedAtom(connection_, "XdndSelection");
  xdndFinished_ = X11SelectionOwnership::internedAtom(connection_, "XdndFinished");
  deadline_.setSingleShot(true);
  deadline_.setInterval(finishDeadline);
  QObject::connect(&deadline_, &QTimer::timeout, [this] { settle(); });
}

void X11DragOutDelivery::begin() {
  settle();
  outcome_ = Outcome{};
  active_ = true;
}

void X11DragOutDelivery::checkHeldData() {
  if (!active_) return;
  outcome_.heldData = ownership_.ownsSelection("XdndSelection");
  if (!outcome_.heldData && logger_ != nullptr) {
    logger_->error(category, "Drag-out does not own XdndSelection: the X server refused the ownership, the target "
                             "gets no data");
  }
}

void X11DragOutDelivery::whenFinished(std::function<void(const Outcome&)> done) {
  done_ = std::move(done);
  if (!active_ || outcome_.finished) {
    settle();
    return;
  }
  deadline_.start();
}

void X11DragOutDelivery::settle() {
  deadline_.stop();
  active_ = false;
  if (!done_) return;
  const auto done = std::move(done_);
  done_ = nullptr;
  done(outcome_);
}

void X11DragOutDelivery::observe(const xcb_generic_event_t& event) {
  if (!active_) return;
  const std::uint8_t code = event.response_type & 0x7f;
  if (code == XCB_SELECTION_REQUEST) {
    const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
    if (request.selection == xdndSelection_) outcome_.dataRequested = true;
    return;
  }
  if (code != XCB_CLIENT_MESSAGE) return;
  const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
  if (message.format != 32 || message.type != xdndFinished_ || message.type == XCB_ATOM_NONE) return;
  outcome_.finished = true;
  outcome_.accepted = (message.data.data32[1] & 1u) != 0;
  // Settled on a later turn: the toolkit handles this message first.
  if (done_) QTimer::singleShot(0, &deadline_, [this] { settle(); });
}

bool X11DragOutDelivery::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType == QByteArrayLiteral("xcb_generic_event_t") && message != nullptr) {
    observe(*static_cast<const xcb_generic_event_t*>(message));
  }
  return false;
}

}  // namespace trovane
