#include "app/capture/X11XdsDragSource.h"

#include "app/capture/XdsPromiseReceiver.h"
#include "foundation/Unicode.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SelectionText.h"
#include "platform/x11/XcbPointer.h"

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

std::shared_ptr<X11XdsDragSource> X11XdsDragSource::open(X11XdsExchangeHub& hub, const PendingDrop::Wire& wire,
                                                         std::chrono::milliseconds silence, std::size_t byteBudget) {
  const auto& connection = hub.connection();
  if (!connection || connection->raw == nullptr || xcb_connection_has_error(connection->raw)) return nullptr;
  return std::shared_ptr<X11XdsDragSource>(new X11XdsDragSource(hub, wire, silence, byteBudget));
}

X11XdsDragSource::X11XdsDragSource(X11XdsExchangeHub& hub, const PendingDrop::Wire& wire,
                                   std::chrono::milliseconds silence, std::size_t byteBudget)
    : hub_(hub),
      connection_(hub.connection()),
      window_(wire.selectionOwner != 0 ? wire.selectionOwner : wire.sourceWindow),
      dropTime_(wire.time),
      silence_(silence),
      byteBudget_(byteBudget) {}

std::optional<std::string> X11XdsDragSource::proposedName() {
  xcb_connection_t* raw = connection_->raw;
  XcbPointer<xcb_get_property_reply_t> property(xcb_get_property_reply(
      raw, xcb_get_property(raw, 0, window_, connection_->directSave, XCB_ATOM_ANY, 0, maximumNameBytes / 4 + 1),
      nullptr));
  if (!property || property->format != 8 || property->bytes_after > 0) return std::nullopt;
  XcbPointer<xcb_get_atom_name_reply_t> typeName(
      xcb_get_atom_name_reply(raw, xcb_get_atom_name(raw, property->type), nullptr));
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
  const auto cookie = xcb_change_property_checked(connection_->raw, XCB_PROP_MODE_REPLACE, window_,
                                                  connection_->directSave, connection_->textPlain, 8,
                                                  static_cast<std::uint32_t>(value.size()), value.data());
  XcbPointer<xcb_generic_error_t> error(xcb_request_check(connection_->raw, cookie));
  return !error;
}

bool X11XdsDragSource::setTarget(std::string_view url) { return writeProperty(url); }

void X11XdsDragSource::clearTarget() { writeProperty({}); }

void X11XdsDragSource::requestSave(Answered answered) { hub_.requestSave(window_, dropTime_, std::move(answered)); }

std::optional<SharedString> X11XdsDragSource::fileContents() {
  auto reader = X11SelectionReader::open(connection_->display, "XdndSelection", silence_);
  if (!reader || !reader->begin(byteBudget_, dropTime_)) return std::nullopt;
  auto bytes = reader->read(XdsPromiseReceiver::octetStreamType);
  if (!bytes) return std::nullopt;
  return SharedString(std::move(*bytes));
}

}  // namespace trovane
