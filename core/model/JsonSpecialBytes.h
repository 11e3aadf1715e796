#pragma once

namespace trovane {

// Finds the bytes a JSON string cannot hold as they are: the quote, the backslash and the
// control characters below 0x20. The writer copies everything between them in one go.
struct JsonSpecialBytes {
  // The first such byte at or after `p`, or `end` when there is none. Sixteen bytes at a time
  // with SSE2 on x86-64; elsewhere (or built with TROVANE_JSON_PORTABLE_SCAN) the portable form.
  static const char* first(const char* p, const char* end);
  // The same answer on any processor: eight bytes at a time in a 64-bit word.
  static const char* firstPortable(const char* p, const char* end);
};

}  // namespace trovane
