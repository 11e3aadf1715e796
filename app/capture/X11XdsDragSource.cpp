#include "app/capture/X11XdsDragSource.h"

#include "app/capture/PromisedFileIngestor.h"
#include "app/capture/XdsPromiseReceiver.h"
#include "foundation/Unicode.h"
#include "platform/x11/X11SelectionText.h"

#include <QEventLoop>
#include <QTimer>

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

std::unique_ptr<X11XdsDragSource> X11XdsDragSource::forDrop(X11Connection& x11, const Pasteboard& drop,
                                                            std::uint32_t dropTime) {
  std::optional<std::size_t> item;
  for (std::size_t index = 0; index < drop.itemCount() && !item; ++index) {
    const auto types = drop.types(index);
    if (std::find(types.begin(), types.end(), PromisedFileIngestor::directSaveType) != types.end()) item = index;
  }
  if (!item) return nullptr;
  auto owner = x11.reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(x11.raw(), x11.atom("XdndSelection")));
  if (!owner || owner->owner == XCB_WINDOW_NONE) return nullptr;
  return std::make_unique<X11XdsDragSource>(x11, drop, *item, owner->owner, dropTime);
}

X11XdsDragSource::X11XdsDragSource(X11Connection& x11, const Pasteboard& drop, std::size_t item, xcb_window_t window,
                                   std::uint32_t dropTime)
    : x11_(x11), drop_(drop), item_(item), window_(window), dropTime_(dropTime) {}

X11XdsDragSource::~X11XdsDragSource() {
  if (requestor_ == XCB_WINDOW_NONE) return;
  xcb_destroy_window(x11_.raw(), requestor_);
  x11_.flush();
}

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
  xcb_connection_t* connection = x11_.raw();
  const xcb_atom_t selection = x11_.atom("XdndSelection");
  const xcb_atom_t target = x11_.atom(PromisedFileIngestor::directSaveType);
  const xcb_atom_t landing = x11_.atom("TROVANE_DIRECT_SAVE_ANSWER");
  if (requestor_ == XCB_WINDOW_NONE) {
    requestor_ = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, requestor_, x11_.root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  }
  // Told when the sender's window goes away: no answer can come then.
  const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, window_, XCB_CW_EVENT_MASK, &structure);
  xcb_convert_selection(connection, requestor_, selection, target, landing, dropTime_);
  x11_.flush();

  std::optional<std::string> answer;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  const auto handler = x11_.addEventHandler([&](const xcb_generic_event_t& event) {
    const std::uint8_t code = event.response_type & 0x7f;
    if (code == XCB_DESTROY_NOTIFY && reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window_) {
      loop.quit();
      return;
    }
    if (code != XCB_SELECTION_NOTIFY) return;
    const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
    if (notify.requestor != requestor_ || notify.selection != selection) return;
    if (notify.property != XCB_ATOM_NONE) {
      // One letter is an answer; anything much longer is none.
      if (const auto property = x11_.readProperty(requestor_, notify.property, XCB_ATOM_ANY, 64)) {
        answer = property->bytes;
      }
      xcb_delete_property(connection, requestor_, notify.property);
      x11_.flush();
    }
    loop.quit();
  });
  deadline.start(answerDeadline);
  // The program goes on while the sender takes its time; the drop stays open meanwhile.
  if (x11_.isConnected()) loop.exec();
  x11_.removeEventHandler(handler);
  return answer;
}

std::optional<SharedString> X11XdsDragSource::fileContents() {
  return drop_.data(item_, XdsPromiseReceiver::octetStreamType);
}

}  // namespace trovane
