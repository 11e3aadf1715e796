#include "app/capture/SelectionMimeData.h"

#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SelectionText.h"

#include <QColor>

#include <array>
#include <cstring>
#include <utility>

namespace trovane {
namespace {

// The plain-text targets, best first; Qt calls them all "text/plain".
constexpr std::array<std::string_view, 5> plainTextTargets{"UTF8_STRING", "text/plain;charset=utf-8", "text/plain",
                                                           "STRING", "TEXT"};
// Targets of the protocol itself, never content.
constexpr std::array<std::string_view, 8> protocolTargets{"TARGETS", "TIMESTAMP",        "MULTIPLE", "SAVE_TARGETS",
                                                          "DELETE",  "INSERT_SELECTION", "LENGTH",   "COMPOUND_TEXT"};

bool contains(auto& list, std::string_view name) {
  for (const auto& entry : list) {
    if (entry == name) return true;
  }
  return false;
}

}  // namespace

SelectionMimeData::SelectionMimeData(X11SelectionReader& reader) : reader_(reader) {}

QStringList SelectionMimeData::formats() const {
  if (listed_) return formats_;
  listed_ = true;
  const auto targets = reader_.targets();
  if (!targets) {
    failed_ = true;
    return formats_;
  }
  bool plainText = false;
  for (const auto& target : *targets) {
    targets_.append(QString::fromStdString(target));
    if (contains(protocolTargets, target)) continue;
    if (contains(plainTextTargets, target)) {
      if (!plainText) formats_.append(QStringLiteral("text/plain"));
      plainText = true;
      if (target != "text/plain;charset=utf-8") continue;
    }
    // Everything else under its own name, as Qt lists it: MIME types, private markers, hints.
    const QString format = QString::fromStdString(target);
    if (!formats_.contains(format)) formats_.append(format);
  }
  return formats_;
}

bool SelectionMimeData::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

QVariant SelectionMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
  formats();
  if (failed_ || exceededBudget_) return {};
  std::string target = mimeType.toStdString();
  if (mimeType == QStringLiteral("text/plain")) {
    for (const auto candidate : plainTextTargets) {
      if (targets_.contains(QString::fromUtf8(candidate.data(), static_cast<qsizetype>(candidate.size())))) {
        target = std::string(candidate);
        break;
      }
    }
  }
  if (!targets_.contains(QString::fromStdString(target))) return {};
  auto bytes = reader_.read(target);
  if (!bytes) {
    // A refusal leaves this one value out, as with any owner; an owner that stopped answering is
    // asked nothing more.
    const auto failure = reader_.failure();
    if (failure == X11SelectionReader::Failure::overBudget) exceededBudget_ = true;
    if (failure != X11SelectionReader::Failure::overBudget && failure != X11SelectionReader::Failure::refused) {
      failed_ = true;
    }
    return {};
  }
  if (type.id() == QMetaType::QColor) {
    // Four 16-bit channels, red, green, blue and alpha, in the owner's byte order.
    if (bytes->size() < 8) return {};
    std::array<std::uint16_t, 4> channels{};
    std::memcpy(channels.data(), bytes->data(), 8);
    return QColor::fromRgba64(channels[0], channels[1], channels[2], channels[3]);
  }
  if (mimeType == QStringLiteral("text/plain")) {
    // Qt's plain text is UTF-8; an owner without UTF8_STRING sends Latin-1 (or compound text).
    auto text = X11SelectionText::toUtf8(std::move(*bytes), reader_.valueType(), target);
    if (!text) return {};
    bytes = std::move(text);
  }
  const std::string& kept = values_.emplace_back(std::move(*bytes));
  return QByteArray::fromRawData(kept.data(), static_cast<qsizetype>(kept.size()));
}

}  // namespace trovane
