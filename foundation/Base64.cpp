/*
 * Converts between bytes and Base64 text through look-up tables built at compile time. The
 * encoding functions all end in encodeBase64, which writes into memory that is already large
 * enough. Decoding has two paths: decodeBytes checks and decodes character by character and knows
 * about padding, while decodeToString runs through the unpadded groups in blocks and leaves just
 * the final group to decodeBytes.
 */
#include "foundation/Base64.h"

#include <algorithm>
#include <array>

namespace trovane {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> decodingTable() {
  std::array<std::int8_t, 256> table{};
  // The -1 marks characters outside the alphabet. "=" is one of them, so decodeBytes has to deal
  // with it before looking here.
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr auto decoding = decodingTable();

// Two characters for each twelve bits, so that three bytes take two look-ups.
constexpr std::array<std::array<char, 2>, 4096> pairTable() {
  std::array<std::array<char, 2>, 4096> table{};
  // The upper six bits of the index choose the first character and the lower six the second.
  for (std::size_t i = 0; i < 4096; ++i) table[i] = {alphabet[i >> 6], alphabet[i & 63]};
  return table;
}

constexpr auto pairs = pairTable();

// The caller provides room for (size + 2) / 3 * 4 characters. No terminating zero is written, and
// the returned pointer is just past the last character.
char* encodeBase64(char* target, const unsigned char* data, std::size_t size) {
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    // "Man" gives n = 0x4D616E: the upper twelve bits, 0x4D6, look up "TW" and the lower twelve,
    // 0x16E, look up "Fu".
    const std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
    const auto& high = pairs[n >> 12];
    const auto& low = pairs[n & 0xFFF];
    target[0] = high[0];
    target[1] = high[1];
    target[2] = low[0];
    target[3] = low[1];
    target += 4;
  }
  const std::size_t rest = size - i;
  if (rest > 0) {
    // One or two left-over bytes are placed at the top of the 24 bits with zeros below, and "="
    // fills the characters that carry no data. A lone "M" gives "TQ==".
    std::uint32_t n = std::uint32_t{data[i]} << 16;
    if (rest == 2) n |= std::uint32_t{data[i + 1]} << 8;
    *target++ = alphabet[(n >> 18) & 63];
    *target++ = alphabet[(n >> 12) & 63];
    *target++ = rest == 2 ? alphabet[(n >> 6) & 63] : '=';
    *target++ = '=';
  }
  return target;
}

// Appends the encoding of `size` bytes to `out`, writing in place.
void appendBase64(std::string& out, const unsigned char* data, std::size_t size) {
  const std::size_t o = out.size();
  // The length is rounded up to whole groups, so 4 bytes take 6 / 3 * 4 = 8 characters. The resize
  // may move the buffer, so `data` must not point into `out`, and out.data() is taken only
  // afterwards.
  out.resize(o + (size + 2) / 3 * 4);
  encodeBase64(out.data() + o, data, size);
}

}  // namespace

std::string Base64::encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  appendBase64(out, bytes.data(), bytes.size());
  return out;
}

std::string Base64::encode(std::string_view bytes) {
  std::string out;
  appendEncoded(out, bytes);
  return out;
}

void Base64::appendEncoded(std::string& out, std::string_view bytes) {
  appendBase64(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

char* Base64::encodeInto(char* out, std::string_view bytes) {
  return encodeBase64(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

namespace {

template <typename Bytes>
std::optional<Bytes> decodeBytes(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // Looks only at the last two characters; "=" anywhere else is refused in the loop below.
  if (!text.empty() && text.back() == '=') padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  using Byte = typename Bytes::value_type;
  // "TQ==" makes 4 / 4 * 3 - 2 = 1 byte.
  Bytes out(text.size() / 4 * 3 - padding, Byte{});
  std::size_t o = 0;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::uint32_t n = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      int value;
      if (c == '=') {
        // "=" may fill only the last `padding` places of the last group. "T=Q=" has a padding of
        // 1, so the "=" at j = 1 fails because 1 < 3.
        if (!last || j < 4 - padding) return std::nullopt;
        value = 0;
      } else {
        value = decoding[static_cast<unsigned char>(c)];
        if (value < 0) return std::nullopt;
      }
      n = (n << 6) | static_cast<std::uint32_t>(value);
    }
    out[o++] = static_cast<Byte>(n >> 16);
    // Bytes that exist only because of padding are skipped; writing them would run past the end of
    // `out`, which was sized without them.
    if (!(last && padding == 2)) out[o++] = static_cast<Byte>(n >> 8);
    if (!(last && padding >= 1)) out[o++] = static_cast<Byte>(n);
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Base64::decode(std::string_view text) {
  return decodeBytes<std::vector<std::uint8_t>>(text);
}

namespace {

// Each character's six bits, or 0x100 for a character outside the alphabet ("=" included).
constexpr std::array<std::uint32_t, 256> sextetTable() {
  std::array<std::uint32_t, 256> table{};
  // 0x100 lies above the six value bits, so it survives when several entries are combined with OR
  // and never appears from valid ones.
  for (auto& entry : table) entry = 0x100;
  for (std::uint32_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
  return table;
}

constexpr auto sextets = sextetTable();

}  // namespace

std::optional<std::string> Base64::decodeToString(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // Needed before the group count below, where 0 - 1 would wrap round to a huge number.
  if (text.empty()) return std::string();
  // Every group but the last decodes in blocks through a small buffer, so that the result is
  // written once, without being zero-filled first; the last group may carry the padding.
  const std::size_t groups = text.size() / 4 - 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  // Room for 1024 groups of three bytes, the most one pass decodes.
  char block[3 * 1024];
  for (std::size_t done = 0; done < groups;) {
    const std::size_t count = std::min<std::size_t>(groups - done, 1024);
    std::uint32_t invalid = 0;
    char* o = block;
    for (std::size_t k = 0; k < count; ++k, in += 4, o += 3) {
      const std::uint32_t a = sextets[in[0]], b = sextets[in[1]], c = sextets[in[2]], d = sextets[in[3]];
      // Errors are gathered without branching and tested once per block. What a bad character puts
      // in the block does no harm, since the function returns before appending it.
      invalid |= a | b | c | d;
      const std::uint32_t n = (a << 18) | (b << 12) | (c << 6) | d;
      o[0] = static_cast<char>(n >> 16);
      o[1] = static_cast<char>(n >> 8);
      o[2] = static_cast<char>(n);
    }
    if (invalid & 0x100) return std::nullopt;
    out.append(block, static_cast<std::size_t>(o - block));
    done += count;
  }
  // `in` has moved past the other groups and now points at the final four characters.
  const auto last = decodeBytes<std::string>(std::string_view(reinterpret_cast<const char*>(in), 4));
  if (!last) return std::nullopt;
  out.append(*last);
  return out;
}

}  // namespace trovane
