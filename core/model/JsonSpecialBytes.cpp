#include "core/model/JsonSpecialBytes.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(TROVANE_JSON_PORTABLE_SCAN)
#define TROVANE_JSON_SSE2_SCAN 1
#include <emmintrin.h>
#endif

namespace trovane {

namespace {

bool isSpecial(unsigned char byte) { return byte == '"' || byte == '\\' || byte < 0x20; }

const char* firstByByte(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (isSpecial(static_cast<unsigned char>(*p))) return p;
  }
  return end;
}

}  // namespace

const char* JsonSpecialBytes::firstPortable(const char* p, const char* end) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highBits = 0x8080808080808080ULL;
  // The high bit of each byte of the result is set where `word`'s byte is zero. Exact for every
  // byte below the first zero one, which is all the caller looks at.
  const auto zeroBytes = [](std::uint64_t word) { return (word - ones) & ~word & highBits; };
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    // A byte below 0x20 has its top three bits clear: masking them out of the word's bytes...
    const std::uint64_t control = zeroBytes(word & (0xE0 * ones));
    const std::uint64_t quote = zeroBytes(word ^ ('"' * ones));
    const std::uint64_t backslash = zeroBytes(word ^ ('\\' * ones));
    // ...and a candidate only narrows the search to this word: the byte loop names the exact one.
    if ((control | quote | backslash) != 0) {
      if (const char* found = firstByByte(p, p + 8); found != p + 8) return found;
    }
    p += 8;
  }
  return firstByByte(p, end);
}

const char* JsonSpecialBytes::first(const char* p, const char* end) {
#ifdef TROVANE_JSON_SSE2_SCAN
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                         _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes));
    const int mask = _mm_movemask_epi8(special);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
  return firstByByte(p, end);
#else
  return firstPortable(p, end);
#endif
}

}  // namespace trovane
