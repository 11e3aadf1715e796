/*
 * Turns the X11 drops that other programs make on this program's windows into PendingDrop objects,
 * which are answered later. Client messages enter through nativeEventFilter, which passes them to
 * handle and then either lets them go on, as handle may have edited them, or swallows them. handle
 * keeps one session per window, opened by an enter, updated by positions and closed by a leave or
 * a drop, and a drop takes its types and coordinates from there. The callbacks that install fills
 * in are the only way to the X server, so handle itself sends nothing.
 */
#include "app/capture/XdndDropLayer.h"

#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

namespace trovane {
namespace {

// A format-32 client message to `window`, delivered to the client that made it.
void sendClientMessage(X11Connection& x11, xcb_window_t window, xcb_atom_t type, const std::array<std::uint32_t, 5>& data) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  std::copy(data.begin(), data.end(), message.data.data32);
  xcb_send_event(x11.raw(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  // Without the flush the message could sit in xcb's output buffer while the source waits for it.
  x11.flush();
}

}  // namespace

XdndDropLayer::XdndDropLayer(Atoms atoms, Resolve resolve, ReadTypeList readTypeList, PendingDrop::Answer answer,
                             Take take)
    : atoms_(atoms),
      resolve_(std::move(resolve)),
      readTypeList_(std::move(readTypeList)),
      answer_(std::move(answer)),
      take_(std::move(take)) {}

// Refusing sends through the callbacks, so the connection given to install must outlive the layer.
XdndDropLayer::~XdndDropLayer() {
  if (installed_ && QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
  refuseAllPending();
}

std::unique_ptr<XdndDropLayer> XdndDropLayer::install(X11Connection& x11, Resolve resolve, Take take) {
  const Atoms atoms{x11.atom("XdndEnter"), x11.atom("XdndPosition"),    x11.atom("XdndDrop"),
                    x11.atom("XdndLeave"), x11.atom("XdndDirectSave0"), x11.atom("XdndActionCopy")};
  const xcb_atom_t typeList = x11.atom("XdndTypeList");
  const xcb_atom_t finished = x11.atom("XdndFinished");
  const xcb_atom_t copy = atoms.actionCopy;
  auto readTypeList = [&x11, typeList](std::uint32_t source) {
    // A server round trip, never a wait on the source.
    const auto property = x11.readProperty(source, typeList, XCB_ATOM_ATOM, 64 * 1024);
    // A failed read gives an empty list, and handle then falls back on the types named in the
    // enter.
    return property ? property->items32() : std::vector<std::uint32_t>{};
  };
  // XdndFinished names the target window, then whether the drop was accepted, then the action
  // done; a refusal carries 0 and no action.
  auto answer = [&x11, finished, copy](const PendingDrop::Wire& wire, bool taken) {
    sendClientMessage(x11, wire.sourceWindow, finished,
                      {wire.targetWindow, taken ? 1u : 0u, taken ? copy : xcb_atom_t{XCB_ATOM_NONE}, 0, 0});
  };
  auto layer = std::make_unique<XdndDropLayer>(atoms, std::move(resolve), std::move(readTypeList), std::move(answer),
                                               std::move(take));
  layer->readSelectionOwner = [&x11, selection = x11.atom("XdndSelection")]() -> std::uint32_t {
    auto owner = x11.reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(x11.raw(), selection));
    return owner ? owner->owner : 0;
  };
  layer->readPointer = [&x11]() -> std::optional<std::pair<int, int>> {
    const auto pointer = x11.reply(xcb_query_pointer_reply, xcb_query_pointer(x11.raw(), x11.root()));
    if (!pointer) return std::nullopt;
    return std::pair<int, int>{pointer->root_x, pointer->root_y};
  };
  layer->resendPosition = [&x11, position = atoms.position](const Position& sent) {
    // Both coordinates share one word, x in the high half: 300 and 20 become 0x012C0014. The
    // 16-bit casts keep the sign bits of a negative y from overwriting x.
    const std::uint32_t at = (std::uint32_t(std::uint16_t(sent.rootX)) << 16) | std::uint16_t(sent.rootY);
    sendClientMessage(x11, sent.window, position, {sent.source, 0, at, sent.time, sent.action});
  };
  // The callbacks are set before the filter goes in, so no message meets a half-built layer. With
  // no application object, handle has to be called directly.
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->installNativeEventFilter(layer.get());
    layer->installed_ = true;
  }
  return layer;
}

bool XdndDropLayer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != QByteArrayLiteral("xcb_generic_event_t") || message == nullptr) return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client, as drag messages are: 33 arrives as 161,
  // and the mask brings it back to 33.
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  handle(*static_cast<xcb_client_message_event_t*>(message));
  if (hidesLastMessage_) return true;
  if (firstPositionCheckDue_) {
    firstPositionCheckDue_ = false;
    // Queued: it runs once the toolkit has handled every event it holds now, this enter's own
    // position among them when that was not merged away.
    QMetaObject::invokeMethod(&checks_, [this] { resendLostFirstPositions(); }, Qt::QueuedConnection);
  }
  // Otherwise the toolkit sees the message; a drop taken here reads as a leave by then.
  return false;
}

bool XdndDropLayer::handle(xcb_client_message_event_t& message) {
  hidesLastMessage_ = false;
  if (message.format != 32 || message.type == XCB_ATOM_NONE) return false;
  // This points into the message itself, so edits made below show through it.
  const auto* data = message.data.data32;
  if (message.type == atoms_.enter) {
    Session session;
    session.source = data[0];
    session.moreThanThree = (data[1] & 1) != 0;
    // Unused type slots hold XCB_ATOM_NONE and are skipped.
    for (int index = 2; index < 5; ++index) {
      if (data[index] != XCB_ATOM_NONE) session.types.push_back(data[index]);
    }
    const auto inTray = [this](std::uint32_t window) { return isIconInTray && isIconInTray(window); };
    session.passedOn = inTray(message.window) &&
                       std::any_of(sessions_.begin(), sessions_.end(), [&](const auto& other) {
                         return other.first != message.window && other.second.source != session.source &&
                                isIcon(other.first) && !inTray(other.first);
                       });
    // Hidden from the toolkit, it is answered by nobody here, and needs no position sent again.
    session.positioned = session.passedOn;
    hidesLastMessage_ = session.passedOn;
    // A new enter replaces whatever session the window had, so a leave that never came does no
    // harm.
    sessions_[message.window] = std::move(session);
    firstPositionCheckDue_ = !hidesLastMessage_;
    return false;
  }
  // Only position and leave are swallowed here: a drop on a passed-on session goes on to the drop
  // code below and becomes pending like any other. The source must match, so another drag's
  // messages are not lost.
  if (const auto found = sessions_.find(message.window);
      found != sessions_.end() && found->second.passedOn && found->second.source == data[0] &&
      (message.type == atoms_.position || message.type == atoms_.leave)) {
    hidesLastMessage_ = true;
    if (message.type == atoms_.leave) sessions_.erase(found);
    return false;
  }
  if (message.type == atoms_.position) {
    if (atoms_.actionCopy != XCB_ATOM_NONE && resolve_ && resolve_(message.window)) message.data.data32[4] = atoms_.actionCopy;
    const auto found = sessions_.find(message.window);
    if (found != sessions_.end() && found->second.source == data[0]) {
      // The signed 16-bit casts undo the packing: a high half of 0xFFFF is x = -1, not 65535, as
      // on a root position left of the origin.
      found->second.rootX = static_cast<std::int16_t>(data[2] >> 16);
      found->second.rootY = static_cast<std::int16_t>(data[2] & 0xffff);
      found->second.positioned = true;
      lastRootX_ = found->second.rootX;
      lastRootY_ = found->second.rootY;
      // For a resolved window this is already the copy action written above, not the one the
      // source proposed.
      lastAction_ = data[4];
    }
    return false;
  }
  if (message.type == atoms_.leave) {
    sessions_.erase(message.window);
    return false;
  }
  if (message.type != atoms_.drop) return false;
  const auto target = resolve_ ? resolve_(message.window) : std::nullopt;
  if (!target) {
    // The toolkit's own drop: the drag is over here all the same.
    sessions_.erase(message.window);
    return false;
  }

  PendingDrop::Wire wire;
  wire.targetWindow = message.window;
  wire.sourceWindow = data[0];
  wire.time = data[2];
  // A drop from a source other than the session's takes neither coordinates nor types from it, and
  // is still taken.
  if (const auto found = sessions_.find(message.window); found != sessions_.end() && found->second.source == data[0]) {
    wire.rootX = found->second.rootX;
    wire.rootY = found->second.rootY;
    wire.types = found->second.moreThanThree && readTypeList_ ? readTypeList_(wire.sourceWindow) : found->second.types;
    if (wire.types.empty()) wire.types = found->second.types;
  }
  // Erased only now, because the types and coordinates were read from the session just above.
  sessions_.erase(message.window);
  wire.offersDirectSave = atoms_.directSave != XCB_ATOM_NONE &&
                          std::find(wire.types.begin(), wire.types.end(), atoms_.directSave) != wire.types.end();
  // Read at the drop, since a later drag can take the selection over before the file is asked for.
  if (wire.offersDirectSave && readSelectionOwner) wire.selectionOwner = readSelectionOwner();
  // The toolkit ends its drag as for a source that left; the drop is ours from here.
  message.type = atoms_.leave;
  // The first word stays, as a leave names its source there too. The drop's time sat in the third,
  // so the wire had to be filled first.
  message.data.data32[1] = message.data.data32[2] = message.data.data32[3] = message.data.data32[4] = 0;

  prune();
  auto drop = std::make_shared<PendingDrop>(std::move(wire), *target, answer_);
  // Listed before take_ runs, so the drop is already counted, and can be refused, if take_ calls
  // back into the layer.
  pending_.push_back(drop);
  if (take_) take_(drop);
  return true;
}

// A window that resolve does not know compares unequal, so it is no icon.
bool XdndDropLayer::isIcon(std::uint32_t window) const {
  return resolve_ && resolve_(window) == PendingDrop::Target::statusItem;
}

void XdndDropLayer::resendLostFirstPositions() {
  for (auto& [window, session] : sessions_) {
    if (session.positioned) continue;
    // Once: the position sent now stands for the one lost.
    session.positioned = true;
    // The action may still be 0 here if no position was ever recorded; the message passes through
    // handle on its way in, which sets copy for a resolved window.
    Position position{window, session.source, lastRootX_, lastRootY_, XCB_CURRENT_TIME, lastAction_};
    if (readPointer) {
      // When the pointer cannot be read, the last recorded coordinates stand.
      if (const auto pointer = readPointer()) std::tie(position.rootX, position.rootY) = *pointer;
    }
    if (resendPosition) resendPosition(position);
  }
}

void XdndDropLayer::prune() {
  // Only the layer's own hold is dropped; whoever else shares the drop keeps it.
  std::erase_if(pending_, [](const std::shared_ptr<PendingDrop>& drop) { return !drop->isPending(); });
}

void XdndDropLayer::refuseAllPending() {
  // Refusing may call back into whoever waits on the drop: work on a copy.
  const auto pending = pending_;
  for (const auto& drop : pending) drop->refuse();
  prune();
}

std::size_t XdndDropLayer::pendingCount() const {
  // Answered drops stay in the list until the next prune, so its size would count too many.
  return static_cast<std::size_t>(
      std::count_if(pending_.begin(), pending_.end(), [](const auto& drop) { return drop->isPending(); }));
}

}  // namespace trovane
