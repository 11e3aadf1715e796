#pragma once

#include <string_view>

namespace trovane {

// The pasteboard type identifiers the system reads and writes. The platform pasteboards map them
// to their own formats; these names are what snapshots, writers and stored scraps use.
struct PasteboardType {
  static constexpr std::string_view fileURL = "public.file-url";
  static constexpr std::string_view url = "public.url";
  static constexpr std::string_view string = "public.utf8-plain-text";
  static constexpr std::string_view html = "public.html";
  static constexpr std::string_view tiff = "public.tiff";
  static constexpr std::string_view png = "public.png";
  static constexpr std::string_view color = "com.apple.cocoa.pasteboard.color";
  static constexpr std::string_view rtf = "public.rtf";
  static constexpr std::string_view pdf = "com.adobe.pdf";
};

}  // namespace trovane
