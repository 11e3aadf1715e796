/*
 * Follows who owns the drag selection and finds out which types that owner offers. Watching
 * registers an input-only window for XFixes owner notifications on the shared connection; the
 * handler keeps the current owner, its timestamp and the take-over count up to date. A question
 * about the offer uses that state: it reads the owner's type list property first, and otherwise
 * sends a TARGETS request over a second connection, opened on demand and polled directly until a
 * deadline. Keeping that wait on its own connection leaves the shared connection's event queue
 * alone. Atom names from both connections share one cache.
 */
#include "platform/x11/X11DragSelection.h"

#include <xcb/xfixes.h>

#include <poll.h>

#include <cstring>

namespace trovane {
namespace {

// Besides new owners, this asks for the two ways an owner can vanish without a successor: its
// window is destroyed or its client disconnects.
constexpr std::uint32_t ownerEvents = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
// In bytes, while property requests count 4-byte units: the TARGETS read divides by 4 and asks for
// 16384 units, room for 16384 atoms.
constexpr std::size_t maxTypeListBytes = 64 * 1024;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  XcbPointer<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t makeInputOnlyWindow(xcb_connection_t* connection, xcb_window_t root) {
  // The window is never mapped; it exists only so that the server has somewhere to send
  // notifications and selection answers.
  const xcb_window_t window = xcb_generate_id(connection);
  xcb_create_window(connection, 0, window, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                    nullptr);
  return window;
}

}  // namespace

X11DragSelection::X11DragSelection(X11Connection& connection, Options options)
    : connection_(connection), options_(std::move(options)) {}

X11DragSelection::~X11DragSelection() {
  stopWatching();
  closeReader();
}

bool X11DragSelection::startWatching() {
  stopWatching();
  if (!connection_.isConnected()) return false;
  firstEvent_ = connection_.firstEvent(&xcb_xfixes_id);
  if (firstEvent_ == 0) return false;
  xcb_connection_t* c = connection_.raw();
  // XFixes expects a client to announce its version before it makes other requests of the
  // extension.
  if (!connection_.reply(xcb_xfixes_query_version_reply, xcb_xfixes_query_version(c, 5, 0))) return false;
  selection_ = connection_.atom("XdndSelection");
  if (selection_ == XCB_ATOM_NONE) return false;
  window_ = makeInputOnlyWindow(c, connection_.root());
  // Checked, so that a refusal is known here. No handler is registered yet, and clearing window_
  // leaves the object in its not-watching state.
  if (connection_.check(xcb_xfixes_select_selection_input_checked(c, window_, selection_, ownerEvents))) {
    xcb_destroy_window(c, window_);
    window_ = XCB_WINDOW_NONE;
    return false;
  }
  // Registered before the owner is queried: a change that arrives meanwhile is dispatched from the
  // event loop after this method returns, and so overrides the queried owner.
  handlerId_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
  // A drag already running when we start counts as the current owner, not as a take-over.
  const auto owner = connection_.reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(c, selection_));
  owner_ = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
  // The real ownership time of a drag already under way is unknown, so a TARGETS request for it
  // carries CurrentTime.
  ownerSince_ = XCB_CURRENT_TIME;
  return true;
}

void X11DragSelection::stopWatching() {
  // window_ doubles as the watching flag, which makes repeated calls harmless. changeCount_ is
  // kept, so the count does not fall back when watching restarts.
  if (window_ == XCB_WINDOW_NONE) return;
  connection_.removeEventHandler(handlerId_);
  if (connection_.isConnected()) {
    xcb_xfixes_select_selection_input(connection_.raw(), window_, selection_, 0);
    xcb_destroy_window(connection_.raw(), window_);
    connection_.flush();
  }
  window_ = XCB_WINDOW_NONE;
  owner_ = XCB_WINDOW_NONE;
}

void X11DragSelection::handle(const xcb_generic_event_t& event) {
  // The mask removes the bit that marks events sent by another client, leaving the event code.
  if ((event.response_type & 0x7f) != firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) return;
  const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
  if (notify.selection != selection_ || notify.window != window_) return;
  // A new owner of None means the selection was given up. That case falls through with the destroy
  // and close events: the owner is cleared and the count stays, so only take-overs raise it.
  if (notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify.owner != XCB_WINDOW_NONE) {
    ++changeCount_;
    owner_ = notify.owner;
    ownerSince_ = notify.selection_timestamp;
    return;
  }
  owner_ = XCB_WINDOW_NONE;
}

DragOffer X11DragSelection::currentOffer() {
  if (window_ == XCB_WINDOW_NONE || owner_ == XCB_WINDOW_NONE) return {};
  DragOffer offer{.hasOwner = true, .typesKnown = false, .types = {}};
  // The source's own list, when it wrote one (GTK always, Qt for more than three types).
  if (const auto list = connection_.readProperty(owner_, connection_.atom("XdndTypeList"), XCB_ATOM_ATOM, maxTypeListBytes)) {
    offer.typesKnown = true;
    for (const std::uint32_t atom : list->items32()) offer.types.push_back(atomName(atom, false));
    return offer;
  }
  // A refusal, a timeout or an unreadable answer leaves typesKnown false, which callers can tell
  // apart from a known but empty list.
  if (auto targets = askTargets()) {
    offer.typesKnown = true;
    offer.types = std::move(*targets);
  }
  return offer;
}

bool X11DragSelection::openReader() {
  // An existing reader is reused while it works. If it has broken, false makes askTargets close
  // it, so the next question connects afresh.
  if (reader_ != nullptr) return !xcb_connection_has_error(reader_);
  reader_ = xcb_connect(options_.display.empty() ? nullptr : options_.display.c_str(), nullptr);
  if (xcb_connection_has_error(reader_)) return false;
  readerWindow_ = makeInputOnlyWindow(reader_, xcb_setup_roots_iterator(xcb_get_setup(reader_)).data->root);
  xcb_flush(reader_);
  return true;
}

void X11DragSelection::closeReader() {
  if (reader_ == nullptr) return;
  xcb_disconnect(reader_);  // its window goes with it
  reader_ = nullptr;
  readerWindow_ = XCB_WINDOW_NONE;
}

std::optional<std::vector<std::string>> X11DragSelection::askTargets() {
  if (!openReader()) {
    closeReader();
    return std::nullopt;
  }
  // Answers to earlier questions that came too late are no answer to this one.
  while (XcbPointer<xcb_generic_event_t> stale{xcb_poll_for_event(reader_)}) {
  }
  const xcb_atom_t targets = internAtom(reader_, "TARGETS");
  const xcb_atom_t property = internAtom(reader_, "TROVANE_DRAG_TARGETS");
  // Asks the owner to write its target list into the given property on readerWindow_; the
  // SelectionNotify event then tells that it has done so or refused.
  xcb_convert_selection(reader_, readerWindow_, selection_, targets, property, ownerSince_);
  xcb_flush(reader_);

  // One deadline covers the whole wait, so unrelated events do not extend it.
  const auto deadline = std::chrono::steady_clock::now() + options_.targetsTimeout;
  for (;;) {
    while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(reader_)}) {
      if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) continue;
      const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(*event);
      if (notify.requestor != readerWindow_ || notify.target != targets) continue;
      if (notify.property == XCB_ATOM_NONE) return std::nullopt;  // refused
      // The 1 asks the server to delete the property once it has been read to the end, so that an
      // old list is not left for the next question.
      XcbPointer<xcb_get_property_reply_t> value(xcb_get_property_reply(
          reader_, xcb_get_property(reader_, 1, readerWindow_, property, XCB_ATOM_ANY, 0, maxTypeListBytes / 4),
          nullptr));
      // An answer in pieces (INCR) for a list of names is not worth the wait: types unknown.
      if (!value || value->format != 32 || value->type != XCB_ATOM_ATOM) return std::nullopt;
      const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(value.get()));
      const int count = xcb_get_property_value_length(value.get()) / 4;
      std::vector<std::string> names;
      names.reserve(std::size_t(count));
      for (int i = 0; i < count; ++i) names.push_back(atomName(atoms[i], true));
      return names;
    }
    // Tested after the queue is emptied, so an answer received before the connection broke is
    // still used.
    if (xcb_connection_has_error(reader_)) {
      closeReader();
      return std::nullopt;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With a 250 ms timeout, an unrelated event after 100 ms leaves about 150 ms for the next
    // poll. Less than a millisecond rounds down to 0 and ends the wait.
    if (left.count() <= 0) return std::nullopt;
    pollfd descriptor{xcb_get_file_descriptor(reader_), POLLIN, 0};
    ::poll(&descriptor, 1, int(left.count()));
  }
}

std::string X11DragSelection::atomName(xcb_atom_t atom, bool onReader) {
  // An atom keeps its name as long as the server runs, so entries do not go stale. Failed lookups
  // return an empty name and are not stored.
  if (const auto found = atomNames_.find(atom); found != atomNames_.end()) return found->second;
  XcbPointer<xcb_get_atom_name_reply_t> reply;
  if (onReader) {
    reply.reset(xcb_get_atom_name_reply(reader_, xcb_get_atom_name(reader_, atom), nullptr));
  } else {
    reply = connection_.reply(xcb_get_atom_name_reply, xcb_get_atom_name(connection_.raw(), atom)).reply;
  }
  if (!reply) return {};
  // The name in the reply has no terminating null, so its length must be passed along.
  std::string name(xcb_get_atom_name_name(reply.get()), std::size_t(xcb_get_atom_name_name_length(reply.get())));
  atomNames_.emplace(atom, name);
  return name;
}

}  // namespace trovane
