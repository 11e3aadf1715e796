#include "app/capture/X11DropMimeData.h"

#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/XcbPointer.h"

#include <xcb/xcb.h>

#include <algorithm>

namespace trovane {

namespace {

// The names of the source's types, asked on a short-lived connection of this thread.
std::vector<std::string> atomNames(const std::string& display, const std::vector<std::uint32_t>& atoms) {
  std::vector<std::string> names;
  xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  if (connection == nullptr || xcb_connection_has_error(connection)) {
    if (connection != nullptr) xcb_disconnect(connection);
    return names;
  }
  std::vector<xcb_get_atom_name_cookie_t> cookies;
  cookies.reserve(atoms.size());
  for (const auto atom : atoms) cookies.push_back(xcb_get_atom_name(connection, atom));
  for (const auto cookie : cookies) {
    XcbPointer<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection, cookie, nullptr));
    if (!reply) continue;
    names.emplace_back(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
  }
  xcb_disconnect(connection);
  return names;
}

}  // namespace

X11DropMimeData::X11DropMimeData(const std::string& display, const PendingDrop::Wire& wire,
                                 std::chrono::milliseconds silence, std::size_t byteBudget) {
  bool plainText = false;
  const auto names = atomNames(display, wire.types);
  for (const std::string& name : names) {
    // MIME types under their own names; the toolkit's text under the name it reads it by.
    if (name.find('/') == std::string::npos) continue;
    plainText |= name.starts_with("text/plain");
    formats_.emplace_back(QString::fromStdString(name), name);
  }
  if (!plainText) {
    if (std::find(names.begin(), names.end(), "UTF8_STRING") != names.end()) {
      formats_.emplace_back(QStringLiteral("text/plain;charset=utf-8"), "UTF8_STRING");
    }
  }
  reader_ = X11SelectionReader::open(display, "XdndSelection", silence);
  begun_ = reader_ && reader_->begin(byteBudget, wire.time);
  if (!reader_) noteSourceWentSilent();
}

X11DropMimeData::~X11DropMimeData() = default;

QStringList X11DropMimeData::formats() const {
  QStringList names;
  for (const auto& format : formats_) names.push_back(format.first);
  return names;
}

bool X11DropMimeData::hasFormat(const QString& mimeType) const {
  return std::any_of(formats_.begin(), formats_.end(), [&](const auto& format) { return format.first == mimeType; });
}

ForeignDropMimeData::PiecesRead X11DropMimeData::readInPieces(const QString& mimeType, const Piece& piece) const {
  const auto format =
      std::find_if(formats_.begin(), formats_.end(), [&](const auto& candidate) { return candidate.first == mimeType; });
  if (format == formats_.end() || !begun_) return PiecesRead::failed;
  if (reader_->read(format->second, piece)) return PiecesRead::whole;
  switch (reader_->failure()) {
    case X11SelectionReader::Failure::overBudget:
      return PiecesRead::cutAtBudget;
    case X11SelectionReader::Failure::timedOut:
    case X11SelectionReader::Failure::connectionBroken:
      noteSourceWentSilent();
      return PiecesRead::failed;
    default:
      return PiecesRead::failed;
  }
}

QVariant X11DropMimeData::retrieveData(const QString& mimeType, QMetaType) const {
  const auto format =
      std::find_if(formats_.begin(), formats_.end(), [&](const auto& candidate) { return candidate.first == mimeType; });
  if (format == formats_.end() || !begun_) return QVariant(QByteArray());
  const auto value = reader_->read(format->second);
  if (!value) {
    const auto failure = reader_->failure();
    if (failure == X11SelectionReader::Failure::timedOut || failure == X11SelectionReader::Failure::connectionBroken) {
      noteSourceWentSilent();
    }
    return QVariant(QByteArray());
  }
  // Copied once, here, into the form the drop's data takes.
  return QVariant(QByteArray(value->data(), static_cast<qsizetype>(value->size())));
}

}  // namespace trovane
