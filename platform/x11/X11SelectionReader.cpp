#include "platform/x11/X11SelectionReader.h"

#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace trovane {
namespace {

template <typename T>
struct Freed {
  T* pointer;
  explicit Freed(T* pointer) : pointer(pointer) {}
  ~Freed() { std::free(pointer); }
  Freed(const Freed&) = delete;
  Freed& operator=(const Freed&) = delete;
  T* operator->() const { return pointer; }
  explicit operator bool() const { return pointer != nullptr; }
};

xcb_atom_t internSelectionAtom(xcb_connection_t* connection, std::string_view name) {
  Freed reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The largest property read in one request, in 32-bit units (4 MiB).
constexpr std::uint32_t chunkLongs = 1024 * 1024;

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
  Freed version(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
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
  const xcb_atom_t property = internSelectionAtom(connection, "TROVANE_SELECTION");
  const xcb_atom_t incr = internSelectionAtom(connection, "INCR");
  xcb_flush(connection);
  return std::unique_ptr<X11SelectionReader>(new X11SelectionReader(connection, window, selectionAtom, property, incr,
                                                                    extension->first_event, requestDeadline));
}

X11SelectionReader::X11SelectionReader(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t selection,
                                       xcb_atom_t property, xcb_atom_t incr, std::uint8_t xfixesFirstEvent,
                                       std::chrono::milliseconds requestDeadline)
    : connection_(connection),
      window_(window),
      selection_(selection),
      property_(property),
      incr_(incr),
      xfixesFirstEvent_(xfixesFirstEvent),
      requestDeadline_(requestDeadline) {}

X11SelectionReader::~X11SelectionReader() { xcb_disconnect(connection_); }

xcb_atom_t X11SelectionReader::atom(std::string_view name) { return internSelectionAtom(connection_, name); }

std::string X11SelectionReader::atomName(xcb_atom_t atom) {
  Freed reply(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.pointer),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.pointer)));
}

template <typename Wanted>
xcb_generic_event_t* X11SelectionReader::waitFor(Wanted wanted) {
  const auto deadline = std::chrono::steady_clock::now() + requestDeadline_;
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) ++ownerChanges_;
      if (wanted(*event)) return event;
      std::free(event);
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

void X11SelectionReader::drainEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    if ((event->response_type & 0x7f) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) ++ownerChanges_;
    std::free(event);
  }
}

bool X11SelectionReader::begin(std::size_t byteBudget) {
  failure_ = Failure::none;
  budgetLeft_ = byteBudget;
  // Owner changes (and late answers to earlier reads) that came before this read belong to
  // earlier content.
  drainEvents();
  ownerChangesAtBegin_ = ownerChanges_;
  Freed owner(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr));
  ownerAtBegin_ = owner ? owner->owner : XCB_NONE;
  if (ownerAtBegin_ == XCB_NONE) failure_ = Failure::noOwner;
  return ownerAtBegin_ != XCB_NONE;
}

bool X11SelectionReader::ownerChanged() {
  // The reply comes after every event the server sent before it, owner changes included.
  Freed owner(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr));
  drainEvents();
  return !owner || owner->owner != ownerAtBegin_ || ownerChanges_ != ownerChangesAtBegin_;
}

bool X11SelectionReader::convert(xcb_atom_t target) {
  xcb_delete_property(connection_, window_, property_);
  xcb_convert_selection(connection_, window_, selection_, target, property_, XCB_CURRENT_TIME);
  xcb_flush(connection_);
  xcb_generic_event_t* event = waitFor([&](const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
    const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
    return notify.requestor == window_ && notify.selection == selection_ && notify.target == target;
  });
  if (!event) return false;
  const bool converted = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property != XCB_NONE;
  std::free(event);
  if (!converted) failure_ = Failure::refused;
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
  failure_ = Failure::none;
  if (!convert(atom(targetName))) return std::nullopt;
  // The size first: a value over the budget is never read.
  Freed head(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
  if (!head) {
    failure_ = Failure::connectionBroken;
    return std::nullopt;
  }
  if (head->type == incr_) {
    Freed announced(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window_, property_, incr_, 0, 1), nullptr));
    std::uint32_t size = 0;
    if (announced && xcb_get_property_value_length(announced.pointer) >= 4) {
      std::memcpy(&size, xcb_get_property_value(announced.pointer), 4);
    }
    return readIncrementally(size);
  }
  const std::size_t size = head->bytes_after;
  if (!charge(size)) {
    xcb_delete_property(connection_, window_, property_);
    xcb_flush(connection_);
    return std::nullopt;
  }
  std::string value;
  value.reserve(size);
  while (value.size() < size) {
    Freed part(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY,
                         static_cast<std::uint32_t>(value.size() / 4), chunkLongs),
        nullptr));
    const int length = part ? xcb_get_property_value_length(part.pointer) : 0;
    if (length <= 0) break;
    value.append(static_cast<const char*>(xcb_get_property_value(part.pointer)), static_cast<std::size_t>(length));
  }
  xcb_delete_property(connection_, window_, property_);
  xcb_flush(connection_);
  return value;
}

std::optional<std::string> X11SelectionReader::readIncrementally(std::size_t announcedSize) {
  // The announced size is a lower bound: over the budget, nothing is read.
  if (announcedSize > budgetLeft_) {
    failure_ = Failure::overBudget;
    xcb_delete_property(connection_, window_, property_);
    xcb_flush(connection_);
    return std::nullopt;
  }
  std::string value;
  value.reserve(announcedSize);
  // Deleting the INCR property asks for the first chunk.
  xcb_delete_property(connection_, window_, property_);
  xcb_flush(connection_);
  for (;;) {
    xcb_generic_event_t* event = waitFor([&](const xcb_generic_event_t& event) {
      if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
      const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      return notify.window == window_ && notify.atom == property_ && notify.state == XCB_PROPERTY_NEW_VALUE;
    });
    if (!event) return std::nullopt;
    std::free(event);
    // Reading with delete asks for the next chunk.
    // Never more than one unit past the budget arrives; a chunk with more left over it is too much.
    const auto longs = static_cast<std::uint32_t>(std::min<std::size_t>(budgetLeft_ / 4 + 1, 0x3FFFFFFF));
    Freed chunk(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr));
    xcb_flush(connection_);
    if (!chunk) {
      failure_ = Failure::connectionBroken;
      return std::nullopt;
    }
    const int length = xcb_get_property_value_length(chunk.pointer);
    if (length <= 0 && chunk->bytes_after == 0) return value;
    // Charged as the bytes arrive: the transfer stops at the budget, whatever was announced.
    if (!charge(static_cast<std::size_t>(std::max(length, 0)) + chunk->bytes_after)) return std::nullopt;
    value.append(static_cast<const char*>(xcb_get_property_value(chunk.pointer)), static_cast<std::size_t>(length));
  }
}

}  // namespace trovane
