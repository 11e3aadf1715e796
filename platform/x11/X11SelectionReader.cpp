#include "platform/x11/X11SelectionReader.h"

#include "platform/x11/XcbPointer.h"

#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace trovane {
namespace {

// X11Connection::atom interns and remembers atoms, but it belongs to the GUI thread's connection
// and its event notifier; the reader runs on a thread and a connection of its own.
xcb_atom_t internSelectionAtom(xcb_connection_t* connection, std::string_view name) {
  XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The largest property read in one request, in 32-bit units (4 MiB).
constexpr std::uint32_t chunkLongs = 1024 * 1024;

constexpr std::string_view propertyName = "TROVANE_SELECTION";

}  // namespace

std::unique_ptr<X11SelectionReader> X11SelectionReader::open(const std::string& display, std::string_view selection,
                                                             std::chrono::milliseconds requestDeadline) {
  xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  if (!connection || xcb_connection_has_error(connection)) {
    if (connection) xcb_disconnect(connection);
    return nullptr;
  }
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  const auto* extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
  XcbPointer<xcb_xfixes_query_version_reply_t> version(
      xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
  if (!screen || !extension || !extension->present || !version) {
    xcb_disconnect(connection);
    return nullptr;
  }
  const xcb_window_t window = xcb_generate_id(connection);
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection, 0, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  const xcb_atom_t selectionAtom = internSelectionAtom(connection, selection);
  xcb_xfixes_select_selection_input(connection, window, selectionAtom,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  const xcb_atom_t incr = internSelectionAtom(connection, "INCR");
  const xcb_atom_t timeProperty = internSelectionAtom(connection, "TROVANE_SELECTION_TIME");
  xcb_flush(connection);
  return std::unique_ptr<X11SelectionReader>(new X11SelectionReader(connection, window, selectionAtom, incr, timeProperty,
                                                                    extension->first_event, requestDeadline));
}

X11SelectionReader::X11SelectionReader(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t selection,
                                       xcb_atom_t incr, xcb_atom_t timeProperty, std::uint8_t xfixesFirstEvent,
                                       std::chrono::milliseconds requestDeadline)
    : connection_(connection),
      window_(window),
      selection_(selection),
      incr_(incr),
      timeProperty_(timeProperty),
      xfixesFirstEvent_(xfixesFirstEvent),
      requestDeadline_(requestDeadline) {}

X11SelectionReader::~X11SelectionReader() { xcb_disconnect(connection_); }

xcb_atom_t X11SelectionReader::atom(std::string_view name) { return internSelectionAtom(connection_, name); }

std::string X11SelectionReader::atomName(xcb_atom_t atom) {
  XcbPointer<xcb_get_atom_name_reply_t> reply(
      xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.get()), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

template <typename Wanted>
XcbPointer<xcb_generic_event_t> X11SelectionReader::waitFor(Wanted wanted) {
  const auto deadline = std::chrono::steady_clock::now() + requestDeadline_;
  for (;;) {
    while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
      if ((event->response_type & 0x7f) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) ++ownerChanges_;
      if (wanted(*event)) return event;
    }
    if (xcb_connection_has_error(connection_)) {
      failure_ = Failure::connectionBroken;
      return nullptr;
    }
    if (cancelled.load()) {
      failure_ = Failure::cancelled;
      return nullptr;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      failure_ = Failure::timedOut;
      return nullptr;
    }
    // Wake up now and then to notice a cancellation.
    pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
    ::poll(&readable, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
  }
}

void X11SelectionReader::drainEvents(bool queuedOnly) {
  while (const XcbPointer<xcb_generic_event_t> event{queuedOnly ? xcb_poll_for_queued_event(connection_)
                                                                 : xcb_poll_for_event(connection_)}) {
    if ((event->response_type & 0x7f) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) ++ownerChanges_;
  }
}

std::optional<xcb_timestamp_t> X11SelectionReader::freshServerTime() {
  for (;;) {
    // Appending nothing changes nothing but makes the server report its time.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, timeProperty_, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection_);
    const XcbPointer<xcb_generic_event_t> event = waitFor([&](const xcb_generic_event_t& event) {
      if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
      const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      return notify.window == window_ && notify.atom == timeProperty_;
    });
    if (!event) return std::nullopt;
    const xcb_timestamp_t time = reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    // The server's clock counts milliseconds: two reads within one would share a time.
    if (time != requestTime_ && time != XCB_CURRENT_TIME) return time;
  }
}

bool X11SelectionReader::begin(std::size_t byteBudget, std::optional<xcb_timestamp_t> requestTime) {
  failure_ = Failure::none;
  budgetLeft_ = byteBudget;
  bytesReceived_ = 0;
  // The owner and the count of owner changes in one consistent step: the reply comes after every
  // event the server sent before it, so the changes queued by then (the one that made this owner
  // among them) belong to earlier content, and any later one to a change during this read.
  XcbPointer<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr));
  drainEvents(true);
  ownerChangesAtBegin_ = ownerChanges_;
  ownerAtBegin_ = owner ? owner->owner : XCB_NONE;
  if (ownerAtBegin_ == XCB_NONE) {
    failure_ = Failure::noOwner;
    return false;
  }
  if (requestTime) {
    requestTime_ = *requestTime;
    return true;
  }
  // Taken after the owner's, so it is never earlier than the time the owner took the selection
  // (owners refuse requests from before their ownership).
  const auto time = freshServerTime();
  if (!time) return false;
  requestTime_ = *time;
  return true;
}

bool X11SelectionReader::ownerChanged() {
  // The reply comes after every event the server sent before it, owner changes included.
  XcbPointer<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr));
  drainEvents();
  return !owner || owner->owner != ownerAtBegin_ || ownerChanges_ != ownerChangesAtBegin_;
}

void X11SelectionReader::takeProperty() {
  if (freeProperties_.empty()) {
    // The first name serves every request of a well-behaved owner; further ones are made only
    // after an owner left a request unfinished.
    const std::string name = propertiesMade_ == 0 ? std::string(propertyName)
                                                  : std::string(propertyName) + "_" + std::to_string(propertiesMade_ + 1);
    ++propertiesMade_;
    property_ = atom(name);
  } else {
    property_ = freeProperties_.back();
    freeProperties_.pop_back();
  }
  xcb_delete_property(connection_, window_, property_);
}

void X11SelectionReader::releaseProperty(bool ownerIsDone) {
  if (property_ == XCB_ATOM_NONE) return;
  // An abandoned INCR transfer's property is left as it is: deleting it would ask for more.
  if (ownerIsDone) {
    xcb_delete_property(connection_, window_, property_);
    xcb_flush(connection_);
    freeProperties_.push_back(property_);
  }
  property_ = XCB_ATOM_NONE;
}

bool X11SelectionReader::convert(xcb_atom_t target) {
  takeProperty();
  xcb_convert_selection(connection_, window_, selection_, target, property_, requestTime_);
  xcb_flush(connection_);
  const XcbPointer<xcb_generic_event_t> event = waitFor([&](const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
    const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
    if (notify.requestor != window_ || notify.selection != selection_ || notify.target != target) return false;
    // An answer names the property asked for; a refusal names none, so only the time tells it from
    // an earlier request's.
    return notify.property == property_ || (notify.property == XCB_NONE && notify.time == requestTime_);
  });
  if (!event) {
    releaseProperty(false);
    return false;
  }
  const bool converted = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get())->property != XCB_NONE;
  if (!converted) {
    failure_ = Failure::refused;
    releaseProperty(true);
  }
  return converted;
}

bool X11SelectionReader::charge(std::size_t bytes) {
  if (bytes > budgetLeft_) {
    failure_ = Failure::overBudget;
    return false;
  }
  budgetLeft_ -= bytes;
  return true;
}

std::optional<std::vector<std::string>> X11SelectionReader::targets() {
  // The list of targets is no value of the content: it does not count against the budget.
  const std::size_t budget = budgetLeft_;
  budgetLeft_ = std::numeric_limits<std::size_t>::max();
  const auto bytes = read("TARGETS");
  budgetLeft_ = budget;
  if (!bytes) return std::nullopt;
  std::vector<std::string> names;
  for (std::size_t offset = 0; offset + 4 <= bytes->size(); offset += 4) {
    xcb_atom_t target = XCB_ATOM_NONE;
    std::memcpy(&target, bytes->data() + offset, 4);
    if (target != XCB_ATOM_NONE) names.push_back(atomName(target));
  }
  return names;
}

std::optional<std::string> X11SelectionReader::read(std::string_view targetName) {
  std::string value;
  if (!read(targetName, [&](std::string_view piece) { value.append(piece); })) return std::nullopt;
  return value;
}

bool X11SelectionReader::read(std::string_view targetName, const Piece& piece) {
  failure_ = Failure::none;
  valueType_.clear();
  if (!convert(atom(targetName))) return false;
  const bool whole = readValue(piece);
  // The request is over, unless an INCR transfer was left part way: its owner may still write.
  releaseProperty(!transferUnfinished_);
  transferUnfinished_ = false;
  return whole;
}

bool X11SelectionReader::readValue(const Piece& piece) {
  // The size first: a value over the budget is never read.
  XcbPointer<xcb_get_property_reply_t> head(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
  if (!head) {
    failure_ = Failure::connectionBroken;
    return false;
  }
  if (head->type == incr_) {
    XcbPointer<xcb_get_property_reply_t> announced(
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window_, property_, incr_, 0, 1), nullptr));
    std::uint32_t size = 0;
    if (announced && xcb_get_property_value_length(announced.get()) >= 4) {
      std::memcpy(&size, xcb_get_property_value(announced.get()), 4);
    }
    return readIncrementally(size, piece);
  }
  valueType_ = atomName(head->type);
  const std::size_t size = head->bytes_after;
  // The whole value is on the property already: refusing it leaves the owner nothing to send.
  if (!charge(size)) return false;
  std::size_t taken = 0;
  while (taken < size) {
    XcbPointer<xcb_get_property_reply_t> part(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY,
                         static_cast<std::uint32_t>(taken / 4), chunkLongs),
        nullptr));
    const int length = part ? xcb_get_property_value_length(part.get()) : 0;
    if (length <= 0) break;
    bytesReceived_ += static_cast<std::size_t>(length);
    taken += static_cast<std::size_t>(length);
    piece(std::string_view(static_cast<const char*>(xcb_get_property_value(part.get())), static_cast<std::size_t>(length)));
  }
  return true;
}

bool X11SelectionReader::readIncrementally(std::size_t announcedSize, const Piece& piece) {
  // Until its last chunk arrives, the owner has more to write.
  transferUnfinished_ = true;
  // The announced size is a lower bound: over the budget, nothing is read.
  if (announcedSize > budgetLeft_) {
    failure_ = Failure::overBudget;
    return false;
  }
  // Deleting the INCR property asks for the first chunk.
  xcb_delete_property(connection_, window_, property_);
  xcb_flush(connection_);
  for (;;) {
    const XcbPointer<xcb_generic_event_t> event = waitFor([&](const xcb_generic_event_t& event) {
      if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
      const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      return notify.window == window_ && notify.atom == property_ && notify.state == XCB_PROPERTY_NEW_VALUE;
    });
    if (!event) return false;
    // Reading with delete asks for the next chunk.
    // Never more than one unit past the budget arrives; a chunk with more left over it is too much.
    const auto longs = static_cast<std::uint32_t>(std::min<std::size_t>(budgetLeft_ / 4 + 1, 0x3FFFFFFF));
    XcbPointer<xcb_get_property_reply_t> chunk(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr));
    xcb_flush(connection_);
    if (!chunk) {
      failure_ = Failure::connectionBroken;
      return false;
    }
    const int length = xcb_get_property_value_length(chunk.get());
    if (length <= 0 && chunk->bytes_after == 0) {
      transferUnfinished_ = false;
      return true;
    }
    if (valueType_.empty()) valueType_ = atomName(chunk->type);
    const auto arrived = static_cast<std::size_t>(std::max(length, 0));
    bytesReceived_ += arrived;
    const std::string_view bytes(static_cast<const char*>(xcb_get_property_value(chunk.get())), arrived);
    // Charged as the bytes arrive: the transfer stops at the budget, whatever was announced, and
    // what still fitted is the last piece.
    if (!charge(arrived + chunk->bytes_after)) {
      piece(bytes.substr(0, std::min(arrived, budgetLeft_)));
      budgetLeft_ = 0;
      return false;
    }
    piece(bytes);
  }
}

}  // namespace trovane
