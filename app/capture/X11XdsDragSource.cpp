#include "app/capture/X11XdsDragSource.h"

#include "app/capture/PromisedFileIngestor.h"
#include "app/capture/XdsPromiseReceiver.h"
#include "foundation/Unicode.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SelectionText.h"
#include "platform/x11/XcbPointer.h"

#include <poll.h>

#include <cstring>
#include <utility>

namespace trovane {
namespace {

// Without a charset the property is ISO-8859-1; senders that write UTF-8 say so or just send it.
std::string utf8FromPropertyText(std::string_view bytes, bool declaredUtf8) {
  if (declaredUtf8 || Unicode::isValidUtf8(bytes)) return Unicode::repairedUtf8(bytes);
  return X11SelectionText::latin1ToUtf8(bytes);
}

}  // namespace

std::unique_ptr<X11XdsDragSource> X11XdsDragSource::open(const std::string& display, const PendingDrop::Wire& wire,
                                                         std::chrono::milliseconds silence, std::size_t byteBudget) {
  xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  if (connection == nullptr || xcb_connection_has_error(connection)) {
    if (connection != nullptr) xcb_disconnect(connection);
    return nullptr;
  }
  return std::unique_ptr<X11XdsDragSource>(new X11XdsDragSource(connection, display, wire, silence, byteBudget));
}

X11XdsDragSource::X11XdsDragSource(xcb_connection_t* connection, std::string display, const PendingDrop::Wire& wire,
                                   std::chrono::milliseconds silence, std::size_t byteBudget)
    : connection_(connection),
      display_(std::move(display)),
      window_(wire.selectionOwner != 0 ? wire.selectionOwner : wire.sourceWindow),
      dropTime_(wire.time),
      silence_(silence),
      byteBudget_(byteBudget) {
  if (const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data) root_ = screen->root;
}

X11XdsDragSource::~X11XdsDragSource() { xcb_disconnect(connection_); }

xcb_atom_t X11XdsDragSource::atom(std::string_view name) {
  XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<std::string> X11XdsDragSource::proposedName() {
  XcbPointer<xcb_get_property_reply_t> property(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window_, atom(PromisedFileIngestor::directSaveType), XCB_ATOM_ANY, 0,
                       maximumNameBytes / 4 + 1),
      nullptr));
  if (!property || property->format != 8 || property->bytes_after > 0) return std::nullopt;
  XcbPointer<xcb_get_atom_name_reply_t> typeName(
      xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, property->type), nullptr));
  if (!typeName) return std::nullopt;
  const std::string type = Unicode::lowercased(std::string_view(
      xcb_get_atom_name_name(typeName.get()), static_cast<std::size_t>(xcb_get_atom_name_name_length(typeName.get()))));
  if (!type.starts_with("text/plain")) return std::nullopt;
  const bool utf8 = type.find("charset=utf-8") != std::string::npos || type.find("charset=utf8") != std::string::npos;
  const std::string_view bytes(static_cast<const char*>(xcb_get_property_value(property.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(property.get())));
  return utf8FromPropertyText(bytes, utf8);
}

bool X11XdsDragSource::writeProperty(std::string_view value) {
  // Senders read the property with the type exactly text/plain.
  const auto cookie = xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, window_,
                                                  atom(PromisedFileIngestor::directSaveType), atom("text/plain"), 8,
                                                  static_cast<std::uint32_t>(value.size()), value.data());
  XcbPointer<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
  return !error;
}

bool X11XdsDragSource::setTarget(std::string_view url) { return writeProperty(url); }

void X11XdsDragSource::clearTarget() { writeProperty({}); }

std::optional<std::string> X11XdsDragSource::requestSave() {
  const xcb_atom_t selection = atom("XdndSelection");
  const xcb_atom_t target = atom(PromisedFileIngestor::directSaveType);
  const xcb_atom_t landing = atom("TROVANE_DIRECT_SAVE_ANSWER");
  if (requestor_ == XCB_WINDOW_NONE) {
    requestor_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, requestor_, root_, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  }
  // Told when the sender's window goes away: no answer can come then.
  const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &structure);
  xcb_convert_selection(connection_, requestor_, selection, target, landing, dropTime_);
  xcb_flush(connection_);

  const auto deadline = std::chrono::steady_clock::now() + answerDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    XcbPointer<xcb_generic_event_t> event(xcb_poll_for_event(connection_));
    if (!event) {
      if (xcb_connection_has_error(connection_)) return std::nullopt;
      pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
      (void)::poll(&descriptor, 1, 250);
      continue;
    }
    const std::uint8_t code = event->response_type & 0x7f;
    if (code == XCB_DESTROY_NOTIFY &&
        reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == window_) {
      return std::nullopt;
    }
    if (code != XCB_SELECTION_NOTIFY) continue;
    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
    if (notify->requestor != requestor_ || notify->selection != selection) continue;
    if (notify->property == XCB_ATOM_NONE) return std::nullopt;
    // One letter is an answer; anything much longer is none.
    XcbPointer<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 1, requestor_, notify->property, XCB_ATOM_ANY, 0, 16), nullptr));
    if (!property) return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(property.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(property.get())));
  }
  return std::nullopt;
}

std::optional<SharedString> X11XdsDragSource::fileContents() {
  auto reader = X11SelectionReader::open(display_, "XdndSelection", silence_);
  if (!reader || !reader->begin(byteBudget_, dropTime_)) return std::nullopt;
  auto bytes = reader->read(XdsPromiseReceiver::octetStreamType);
  if (!bytes) return std::nullopt;
  return SharedString(std::move(*bytes));
}

}  // namespace trovane
