#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace trovane {

// Shortens a file name in its middle so that its extension stays visible.
struct ShelfFileNameFitting {
  // The single character U+2026.
  static constexpr std::string_view ellipsis = "\u2026";

  // The width of a text in points, as the caller's font draws it.
  using Measure = std::function<double(std::string_view)>;

  // The name itself when it measures no more than `width`; otherwise the first and last
  // characters of its stem around the ellipsis, followed by the extension, keeping as many
  // stem characters as fit (never all of them). The ellipsis plus the extension when even that
  // does not fit. Characters are grapheme clusters. The extension is the part from the last
  // "." on, when that dot is not the first character, 1 to 10 characters follow it and the part
  // holds no space.
  static std::string fit(std::string_view name, double width, const Measure& measure);
};

}  // namespace trovane
