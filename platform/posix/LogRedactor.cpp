/*
 * Renders log messages as text with their private segments masked, and computes the keyed hash
 * behind the hashed masks. The key is filled from the kernel once and stays fixed in the redactor,
 * so equal values get equal masks from it and its copies.
 */
#include "platform/posix/LogRedactor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <sys/random.h>

namespace trovane {

namespace {

// `bits` must lie between 1 and 63: a shift by 64 is undefined.
constexpr std::uint64_t rotate(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1; v1 = rotate(v1, 13); v1 ^= v0; v0 = rotate(v0, 32);
    v2 += v3; v3 = rotate(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotate(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotate(v1, 17); v1 ^= v2; v2 = rotate(v2, 32);
  }
  void absorb(std::uint64_t word) {
    v3 ^= word;
    round();
    round();
    v0 ^= word;
  }
};

// Reads at most 8 bytes, the first as the lowest, whatever the machine's byte order; a count of 0
// gives 0.
std::uint64_t littleEndianWord(const unsigned char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) word |= std::uint64_t(bytes[i]) << (8 * i);
  return word;
}

}  // namespace

std::uint64_t sipHash24(const LogRedactor::Key& key, std::string_view data) {
  SipState state{key[0] ^ 0x736f6d6570736575ULL, key[1] ^ 0x646f72616e646f6dULL, key[0] ^ 0x6c7967656e657261ULL,
                 key[1] ^ 0x7465646279746573ULL};
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t whole = data.size() / 8 * 8;
  for (std::size_t offset = 0; offset < whole; offset += 8) state.absorb(littleEndianWord(bytes + offset, 8));
  // The last word holds the 0 to 7 leftover bytes and, in its top byte, the length modulo 256. For
  // 11 bytes, `whole` is 8, three bytes fill the low 24 bits and 11 goes on top. It is absorbed
  // even when nothing is left over.
  state.absorb(littleEndianWord(bytes + whole, data.size() - whole) | (std::uint64_t(data.size() & 0xff) << 56));
  state.v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

LogRedactor LogRedactor::withRandomKey() {
  Key key{};
  auto* bytes = reinterpret_cast<unsigned char*>(key.data());
  std::size_t filled = 0;
  // A call may be interrupted or return fewer bytes than asked, so the loop goes on until the key
  // is full.
  while (filled < sizeof(key)) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof(key) - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += std::size_t(got);
  }
  return LogRedactor(key);
}

std::string LogRedactor::hashedMask(std::string_view value) const {
  char mask[24];
  // Only the upper 32 bits are shown; the text takes 18 characters and its terminator, which fits
  // the buffer.
  std::snprintf(mask, sizeof(mask), "<private:%08x>", unsigned(sipHash24(key_, value) >> 32));
  return mask;
}

std::string LogRedactor::text(const LogMessage& message) const {
  std::string text;
  for (const auto& segment : message.segments()) {
    switch (segment.privacy) {
      case LogMessage::Privacy::publicValue: text += segment.text; break;
      case LogMessage::Privacy::privateValue: text += privateMask; break;
      case LogMessage::Privacy::privateHashed: text += hashedMask(segment.text); break;
    }
  }
  return text;
}

}  // namespace trovane
