#include "app/capture/X11XdndDropStamp.h"

#include <QByteArray>

namespace trovane {

X11XdndDropStamp::X11XdndDropStamp(xcb_atom_t xdndDrop) : xdndDrop_(xdndDrop) {}

bool X11XdndDropStamp::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != QByteArrayLiteral("xcb_generic_event_t") || message == nullptr || xdndDrop_ == XCB_ATOM_NONE) {
    return false;
  }
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = static_cast<const xcb_client_message_event_t*>(message);
  // XdndDrop: the source window, a reserved word, then the time stamp.
  if (client->format == 32 && client->type == xdndDrop_) lastDropTime_ = client->data.data32[2];
  // The toolkit handles the drop as ever.
  return false;
}

}  // namespace trovane
