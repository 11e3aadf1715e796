#include "platform/qt/PasteboardMimeTypes.h"

#include "platform/PasteboardType.h"

#include <algorithm>
#include <array>

namespace trovane {

namespace {

struct Row {
  std::string_view type;
  // Written under all of these.
  std::span<const std::string_view> writtenAs;
  // Read from the first one offered, in this order.
  std::span<const std::string_view> readFrom;
};

// Plain text goes under both names: Qt offers the X targets UTF8_STRING, STRING and TEXT for
// "text/plain" only, and the charset form is what GTK programs ask for first.
constexpr std::array<std::string_view, 2> plainTextMimeTypes{PasteboardMimeTypes::plainTextUtf8, PasteboardMimeTypes::plainText};
constexpr std::array<std::string_view, 1> htmlMimeTypes{"text/html"};
constexpr std::array<std::string_view, 1> rtfMimeTypes{"text/rtf"};
// LibreOffice offers RTF as "text/richtext" too; other programs as "application/rtf".
constexpr std::array<std::string_view, 3> rtfReadMimeTypes{"text/rtf", "application/rtf", "text/richtext"};
constexpr std::array<std::string_view, 1> pngMimeTypes{"image/png"};
constexpr std::array<std::string_view, 1> tiffMimeTypes{"image/tiff"};
constexpr std::array<std::string_view, 1> pdfMimeTypes{"application/pdf"};
constexpr std::array<std::string_view, 1> colorMimeTypes{PasteboardMimeTypes::color};

constexpr std::array<Row, 7> rows{{
    {PasteboardType::string, plainTextMimeTypes, plainTextMimeTypes},
    {PasteboardType::html, htmlMimeTypes, htmlMimeTypes},
    {PasteboardType::rtf, rtfMimeTypes, rtfReadMimeTypes},
    {PasteboardType::png, pngMimeTypes, pngMimeTypes},
    {PasteboardType::tiff, tiffMimeTypes, tiffMimeTypes},
    {PasteboardType::pdf, pdfMimeTypes, pdfMimeTypes},
    {PasteboardType::color, colorMimeTypes, colorMimeTypes},
}};

// Targets of the selection protocol itself and formats Qt makes up; they are no content.
constexpr std::array<std::string_view, 3> qtFormats{"application/x-qt-image", "text/x-moz-url", "application/x-qt-windows-mime"};

// ICCCM target names are upper case with underscores (TARGETS, MULTIPLE, UTF8_STRING, ...).
bool isProtocolTarget(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// MIME types compare without case and without the blanks around parameters
// ("text/plain; charset=UTF-8" is "text/plain;charset=utf-8").
bool sameMimeType(std::string_view offered, std::string_view known) {
  std::size_t k = 0;
  for (const char c : offered) {
    if (c == ' ' || c == '\t') continue;
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (k >= known.size() || known[k] != lower) return false;
    ++k;
  }
  return k == known.size();
}

// The position of a MIME type in a row's list, when it is there.
std::optional<std::size_t> positionIn(const Row& row, std::string_view mimeType) {
  for (std::size_t i = 0; i < row.readFrom.size(); ++i) {
    if (sameMimeType(mimeType, row.readFrom[i])) return i;
  }
  return std::nullopt;
}

}  // namespace

std::span<const std::string_view> PasteboardMimeTypes::knownMimeTypes(std::string_view type) {
  for (const auto& row : rows) {
    if (row.type == type) return row.writtenAs;
  }
  return {};
}

std::optional<std::string_view> PasteboardMimeTypes::type(std::string_view mimeType) {
  if (isUriList(mimeType) || isGnomeCopiedFiles(mimeType) || isProtocolTarget(mimeType)) return std::nullopt;
  if (std::find(qtFormats.begin(), qtFormats.end(), mimeType) != qtFormats.end() || startsWith(mimeType, "application/x-qt-")) {
    return std::nullopt;
  }
  for (const auto& row : rows) {
    if (positionIn(row, mimeType)) return row.type;
  }
  return mimeType;
}

int PasteboardMimeTypes::readingRank(std::string_view mimeType) {
  for (const auto& row : rows) {
    if (const auto position = positionIn(row, mimeType)) return static_cast<int>(*position);
  }
  return 0;
}

bool PasteboardMimeTypes::isUriList(std::string_view mimeType) { return sameMimeType(mimeType, uriList); }

bool PasteboardMimeTypes::isGnomeCopiedFiles(std::string_view mimeType) { return sameMimeType(mimeType, gnomeCopiedFiles); }

bool PasteboardMimeTypes::isCarriedByUriList(std::string_view type) {
  return type == PasteboardType::fileURL || type == PasteboardType::url || type == PasteboardMimeTypes::filenamesType;
}

bool PasteboardMimeTypes::readsAsText(std::string_view type) {
  return type == PasteboardType::string || type == PasteboardType::fileURL || type == PasteboardType::url;
}

bool PasteboardMimeTypes::isBinary(std::string_view type) {
  return type == PasteboardType::png || type == PasteboardType::tiff || type == PasteboardType::pdf || type == PasteboardType::color;
}

}  // namespace trovane
