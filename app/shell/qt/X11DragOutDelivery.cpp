#include "app/shell/qt/X11DragOutDelivery.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace trovane {
namespace {

constexpr std::string_view category = "shelf";
constexpr const char* uriListFormat = "text/uri-list";
constexpr const char* mozillaUrlFormat = "text/x-moz-url";

// The toolkit offers a drag's addresses under more names than its formats (QXcbMime): Mozilla's
// "text/x-moz-url", and plain text.
bool isPlainTextName(const std::string& name) {
  return name == "text/plain" || name == "UTF8_STRING" || name == "STRING" || name == "TEXT";
}

// What the toolkit answers for "text/x-moz-url": the first line of the address list (its
// carriage return kept) and a line feed, in UTF-16 of the machine's byte order, without a title.
QByteArray mozillaUrl(const QByteArray& uriList) {
  QString line = QString::fromLatin1(uriList.split('\n').constFirst());
  line += u'\n';
  return QByteArray(reinterpret_cast<const char*>(line.utf16()), line.size() * qsizetype(sizeof(char16_t)));
}

// What the toolkit answers for plain text when the drag carries addresses and no text: its own
// mime data's text of them (each address decoded for display, one per line).
QByteArray addressesAsText(const QByteArray& uriList) {
  QMimeData addresses;
  addresses.setData(QString::fromLatin1(uriListFormat), uriList);
  return addresses.data(QStringLiteral("text/plain"));
}

}  // namespace

X11DragOutDelivery::X11DragOutDelivery(xcb_connection_t* toolkitConnection, Logger* logger)
    : connection_(toolkitConnection), logger_(logger), ownership_(toolkitConnection) {
  xdndSelection_ = X11SelectionOwnership::internedAtom(connection_, "XdndSelection");
  xdndFinished_ = X11SelectionOwnership::internedAtom(connection_, "XdndFinished");
  xdndStatus_ = X11SelectionOwnership::internedAtom(connection_, "XdndStatus");
  targets_ = X11SelectionOwnership::internedAtom(connection_, "TARGETS");
  utf8String_ = X11SelectionOwnership::internedAtom(connection_, "UTF8_STRING");
  deadline_.setSingleShot(true);
  deadline_.setInterval(finishDeadline);
  QObject::connect(&deadline_, &QTimer::timeout, [this] { settle(); });
}

void X11DragOutDelivery::begin(const QMimeData& data) {
  settle();
  outcome_ = Outcome{};
  active_ = true;
  target_ = XCB_WINDOW_NONE;
  offered_.clear();
  for (const QString& format : data.formats()) offered_[format.toStdString()] = data.data(format);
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

bool X11DragOutDelivery::observe(const xcb_generic_event_t& event) {
  if (!active_) return false;
  const std::uint8_t code = event.response_type & 0x7f;
  if (code == XCB_SELECTION_REQUEST) {
    const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
    if (request.selection != xdndSelection_ || xdndSelection_ == XCB_ATOM_NONE) return false;
    outcome_.dataRequested = true;
    // The target itself (or one of its windows the toolkit finds from it) is the toolkit's.
    if (request.requestor == target_) return false;
    serve(request);
    return true;
  }
  if (code != XCB_CLIENT_MESSAGE) return false;
  const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
  if (message.format != 32 || message.type == XCB_ATOM_NONE) return false;
  if (message.type == xdndStatus_) {
    target_ = message.data.data32[0];
    return false;
  }
  if (message.type != xdndFinished_) return false;
  outcome_.finished = true;
  outcome_.accepted = (message.data.data32[1] & 1u) != 0;
  // Settled on a later turn: the toolkit handles this message first.
  if (done_) QTimer::singleShot(0, &deadline_, [this] { settle(); });
  return false;
}

std::string X11DragOutDelivery::atomName(xcb_atom_t atom) {
  std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
      xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr), &std::free);
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.get()), std::size_t(xcb_get_atom_name_name_length(reply.get())));
}

std::optional<X11DragOutDelivery::Value> X11DragOutDelivery::valueFor(xcb_atom_t target) {
  const std::string wanted = atomName(target);
  if (const auto found = offered_.find(wanted); found != offered_.end()) return Value{target, found->second};
  // The toolkit offers the drag's text under X11's own names as well: UTF-8 for all of them but
  // STRING, which is Latin-1.
  const QByteArray* text = nullptr;
  for (const char* name : {"text/plain;charset=utf-8", "text/plain"}) {
    if (const auto found = offered_.find(name); found != offered_.end() && text == nullptr) text = &found->second;
  }
  // A drag of files answers the names the toolkit adds for its addresses, as the toolkit would.
  if (const auto addresses = offered_.find(uriListFormat); addresses != offered_.end()) {
    if (wanted == mozillaUrlFormat) return Value{target, mozillaUrl(addresses->second)};
    if (text == nullptr && isPlainTextName(wanted)) return Value{target, addressesAsText(addresses->second)};
  }
  if (text == nullptr) return std::nullopt;
  if (wanted == "UTF8_STRING" || wanted == "text/plain" || wanted == "text/plain;charset=utf-8") {
    return Value{target, *text};
  }
  if (wanted == "TEXT") return Value{utf8String_, *text};
  if (wanted == "STRING") return Value{XCB_ATOM_STRING, QString::fromUtf8(*text).toLatin1()};
  return std::nullopt;
}

void X11DragOutDelivery::serve(const xcb_selection_request_event_t& request) {
  // Obsolete requestors name no property: the target's name stands in for it.
  const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
  bool answered = false;
  if (request.target == targets_) {
    std::vector<xcb_atom_t> atoms{targets_};
    for (const auto& [format, bytes] : offered_) {
      atoms.push_back(X11SelectionOwnership::internedAtom(connection_, format.c_str()));
    }
    if (offered_.contains("text/plain;charset=utf-8") || offered_.contains("text/plain")) {
      atoms.insert(atoms.end(), {utf8String_, X11SelectionOwnership::internedAtom(connection_, "TEXT"), XCB_ATOM_STRING});
    }
    if (offered_.contains(uriListFormat)) {
      for (const char* name : {mozillaUrlFormat, "text/plain"}) {
        const xcb_atom_t atom = X11SelectionOwnership::internedAtom(connection_, name);
        if (std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) atoms.push_back(atom);
      }
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                        std::uint32_t(atoms.size()), atoms.data());
    answered = true;
  } else if (const auto value = valueFor(request.target);
             value && std::size_t(value->bytes.size()) <= maximumServedBytes) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, value->type, 8,
                        std::uint32_t(value->bytes.size()), value->bytes.constData());
    answered = true;
  }
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = answered ? property : xcb_atom_t(XCB_ATOM_NONE);
  xcb_send_event(connection_, false, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  xcb_flush(connection_);
  if (logger_ != nullptr) {
    logger_->info(category, LogMessage("Drag-out data asked for by a window other than the target's: served=")
                                .publicValue(answered ? "1" : "0"));
  }
}

bool X11DragOutDelivery::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType == QByteArrayLiteral("xcb_generic_event_t") && message != nullptr) {
    return observe(*static_cast<const xcb_generic_event_t*>(message));
  }
  return false;
}

}  // namespace trovane
