#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// Standard Base64 with padding, the form stored bytes take in JSON.
struct Base64 {
  static std::string encode(std::span<const std::uint8_t> bytes);
  static std::string encode(std::string_view bytes);
  // Appends the encoding to `out` in place (no intermediate string).
  static void appendEncoded(std::string& out, std::string_view bytes);
  // Writes the encoding, (size + 2) / 3 * 4 characters, at `out`; returns the end.
  static char* encodeInto(char* out, std::string_view bytes);
  // Strict: only the standard alphabet, length a multiple of four, padding only at the end.
  static std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
  // The same rules, the bytes held in a string (as large stored values are kept).
  static std::optional<std::string> decodeToString(std::string_view text);
};

}  // namespace trovane
