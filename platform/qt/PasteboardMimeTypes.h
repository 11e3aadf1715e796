#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace trovane {

// The one table between the pasteboard type identifiers and the MIME types that X11 programs
// exchange. A type the table does not know (a private marker, say) travels under its own name.
struct PasteboardMimeTypes {
  // File URLs and URLs: one item per URI.
  static constexpr std::string_view uriList = "text/uri-list";
  // GNOME's list of copied files: "copy" or "cut", then one file URI per line.
  static constexpr std::string_view gnomeCopiedFiles = "x-special/gnome-copied-files";
  static constexpr std::string_view plainTextUtf8 = "text/plain;charset=utf-8";
  // Qt's name for every plain-text target (UTF8_STRING, STRING, TEXT); offering it makes Qt offer
  // those targets too.
  static constexpr std::string_view plainText = "text/plain";
  // Four 16-bit channels, red, green, blue and alpha, in the client's byte order.
  static constexpr std::string_view color = "application/x-color";
  // Set by password managers beside a copied secret.
  static constexpr std::string_view passwordManagerHint = "x-kde-passwordManagerHint";
  static constexpr std::string_view passwordManagerSecret = "secret";
  // The legacy list of file paths; it travels as file URLs.
  static constexpr std::string_view filenamesType = "NSFilenamesPboardType";
  // The public marker of concealed content, which a secret hint reads as.
  static constexpr std::string_view concealedType = "org.nspasteboard.ConcealedType";

  // The MIME types a known type is written under. Empty for a type the table does not know (it is written under its own name) and for the types
  // the URI list carries.
  static std::span<const std::string_view> knownMimeTypes(std::string_view type);
  // The type a MIME type offered by a program reads as: a known one, or the MIME type's own name.
  // None for the URI lists (they give items of their own), for X protocol targets (TARGETS,
  // UTF8_STRING, ...) and for Qt's own formats.
  static std::optional<std::string_view> type(std::string_view mimeType);
  // Among several MIME types of one type, the smaller rank is read by preference.
  static int readingRank(std::string_view mimeType);

  static bool isUriList(std::string_view mimeType);
  static bool isGnomeCopiedFiles(std::string_view mimeType);

  // Whether the type carries the URI list: file URL, URL or the legacy file names.
  static bool isCarriedByUriList(std::string_view type);
  // Whether the type's value reads as text (plain text, file URL, URL); other types read as bytes.
  static bool readsAsText(std::string_view type);
  // Whether the type's bytes are never text (images, PDF, colour), even when they happen to be
  // valid UTF-8.
  static bool isBinary(std::string_view type);
};

}  // namespace trovane
