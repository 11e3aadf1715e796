/*
 * Turns bytes into Base64 text and back, using the alphabet with '+' and '/' and '=' as padding.
 * Both encode overloads hand a pointer and a length to one encoder, and both decoders instantiate
 * one template that differs only in the container it fills. The decoder looks characters up in a
 * table built at compile time from the encoder's alphabet, so the two directions cannot drift
 * apart.
 */
#include "core/foundation/Base64.h"

#include <array>

namespace trovane {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes outside the alphabet keep -1, which the decoder takes as invalid. '=' is one of them, so
// it has to be handled before the lookup.
constexpr std::array<std::int8_t, 256> decodingTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr auto decoding = decodingTable();

std::string encodeBytes(const unsigned char* data, std::size_t size) {
  std::string out;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.resize((size + 2) / 3 * 4);
  std::size_t o = 0;
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
    out[o++] = alphabet[(n >> 18) & 63];
    out[o++] = alphabet[(n >> 12) & 63];
    out[o++] = alphabet[(n >> 6) & 63];
    out[o++] = alphabet[n & 63];
  }
  const std::size_t rest = size - i;
  if (rest > 0) {
    std::uint32_t n = std::uint32_t{data[i]} << 16;
    if (rest == 2) n |= std::uint32_t{data[i + 1]} << 8;
    out[o++] = alphabet[(n >> 18) & 63];
    out[o++] = alphabet[(n >> 12) & 63];
    // A lone byte 0x4D makes n 0x4D0000, so the indexes are 19 and 16 and the text is "TQ==".
    out[o++] = rest == 2 ? alphabet[(n >> 6) & 63] : '=';
    out[o++] = '=';
  }
  return out;
}

}  // namespace

std::string Base64::encode(std::span<const std::uint8_t> bytes) { return encodeBytes(bytes.data(), bytes.size()); }

std::string Base64::encode(std::string_view bytes) {
  return encodeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

namespace {

template <typename Bytes>
std::optional<Bytes> decodeBytes(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::uint32_t n = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      int value;
      if (c == '=') {
        // Padding is accepted only at the very end: in "TQ==" padding is 2 and '=' passes at j 2
        // and 3, while "A===" fails at j 1.
        if (!last || j < 4 - padding) return std::nullopt;
        value = 0;
      } else {
        value = decoding[static_cast<unsigned char>(c)];
        if (value < 0) return std::nullopt;
      }
      n = (n << 6) | static_cast<std::uint32_t>(value);
    }
    using Byte = typename Bytes::value_type;
    out.push_back(static_cast<Byte>(n >> 16));
    if (!(last && padding == 2)) out.push_back(static_cast<Byte>(n >> 8));
    if (!(last && padding >= 1)) out.push_back(static_cast<Byte>(n));
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Base64::decode(std::string_view text) {
  return decodeBytes<std::vector<std::uint8_t>>(text);
}

std::optional<std::string> Base64::decodeToString(std::string_view text) { return decodeBytes<std::string>(text); }

}  // namespace trovane
