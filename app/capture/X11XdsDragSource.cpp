#include "app/capture/X11XdsDragSource.h"

#include "app/capture/PromisedFileIngestor.h"
#include "app/capture/XdsPromiseReceiver.h"
#include "foundation/Unicode.h"
#include "platform/x11/X11SelectionText.h"

#include <algorithm>

namespace trovane {
namespace {

// Without a charset the property is ISO-8859-1; senders that write UTF-8 say so or just send it.
std::string utf8FromPropertyText(std::string_view bytes, bool declaredUtf8) {
  if (declaredUtf8 || Unicode::isValidUtf8(bytes)) return Unicode::repairedUtf8(bytes);
  return X11SelectionText::latin1ToUtf8(bytes);
}

std::string atomName(X11Connection& x11, xcb_atom_t atom) {
  auto reply = x11.reply(xcb_get_atom_name_reply, xcb_get_atom_name(x11.raw(), atom));
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.reply.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.reply.get())));
}

}  // namespace

std::unique_ptr<X11XdsDragSource> X11XdsDragSource::forDrop(X11Connection& x11, const Pasteboard& drop) {
  std::optional<std::size_t> item;
  for (std::size_t index = 0; index < drop.itemCount() && !item; ++index) {
    const auto types = drop.types(index);
    if (std::find(types.begin(), types.end(), PromisedFileIngestor::directSaveType) != types.end()) item = index;
  }
  if (!item) return nullptr;
  auto owner = x11.reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(x11.raw(), x11.atom("XdndSelection")));
  if (!owner || owner->owner == XCB_WINDOW_NONE) return nullptr;
  return std::make_unique<X11XdsDragSource>(x11, drop, *item, owner->owner);
}

X11XdsDragSource::X11XdsDragSource(X11Connection& x11, const Pasteboard& drop, std::size_t item, xcb_window_t window)
    : x11_(x11), drop_(drop), item_(item), window_(window) {}

std::optional<std::string> X11XdsDragSource::proposedName() {
  const auto property = x11_.readProperty(window_, x11_.atom(PromisedFileIngestor::directSaveType), XCB_ATOM_ANY,
                                          maximumNameBytes);
  if (!property || property->format != 8) return std::nullopt;
  const std::string type = Unicode::lowercased(atomName(x11_, property->type));
  if (!type.starts_with("text/plain")) return std::nullopt;
  const bool utf8 = type.find("charset=utf-8") != std::string::npos || type.find("charset=utf8") != std::string::npos;
  return utf8FromPropertyText(property->bytes, utf8);
}

bool X11XdsDragSource::writeProperty(std::string_view value) {
  // Senders read the property with the type exactly text/plain.
  const auto cookie = xcb_change_property_checked(x11_.raw(), XCB_PROP_MODE_REPLACE, window_,
                                                  x11_.atom(PromisedFileIngestor::directSaveType),
                                                  x11_.atom("text/plain"), 8, static_cast<std::uint32_t>(value.size()),
                                                  value.data());
  return !x11_.check(cookie);
}

bool X11XdsDragSource::setTarget(std::string_view url) { return writeProperty(url); }

void X11XdsDragSource::clearTarget() { writeProperty({}); }

std::optional<std::string> X11XdsDragSource::requestSave() {
  const auto reply = drop_.data(item_, PromisedFileIngestor::directSaveType);
  if (!reply) return std::nullopt;
  return std::string(reply->view());
}

std::optional<SharedString> X11XdsDragSource::fileContents() {
  return drop_.data(item_, XdsPromiseReceiver::octetStreamType);
}

}  // namespace trovane
