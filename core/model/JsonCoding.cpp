/*
 * Writes JSON through a fixed buffer and reads it through a flat index of nodes. JsonWriter
 * gathers bytes in the buffer, which spill passes to a string or a flush function. On the way in,
 * JsonDocument::index cuts and validates the text, then JsonParser checks the grammar and records
 * a node per key and value in text order. JsonReader walks these nodes and decodes a string or
 * number when asked. Nodes and readers refer to the text without owning it, so the document and
 * the memory behind it must stay alive while readers are used.
 */
#include "core/model/JsonCoding.h"

#include "foundation/Base64.h"
#include "foundation/Unicode.h"

#include <simdjson.h>

#include <emmintrin.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

namespace trovane {

using Kind = JsonDecodingError::Kind;

namespace {

const char* kindName(JsonDecodingError::Kind kind) {
  switch (kind) {
    case JsonDecodingError::Kind::typeMismatch:
      return "typeMismatch";
    case JsonDecodingError::Kind::valueNotFound:
      return "valueNotFound";
    case JsonDecodingError::Kind::keyNotFound:
      return "keyNotFound";
    case JsonDecodingError::Kind::dataCorrupted:
      return "dataCorrupted";
  }
  return "dataCorrupted";
}

// A failure at the root has an empty path and leaves out the " at " part; elsewhere the text reads
// like "typeMismatch at items[2].name: Expected a string but found number".
std::string errorText(JsonDecodingError::Kind kind, const std::string& codingPath, const std::string& description) {
  std::string text = kindName(kind);
  if (!codingPath.empty()) text += " at " + codingPath;
  text += ": ";
  text += description;
  return text;
}

// The coding path stays empty because the parser knows byte offsets, not keys; the offset goes
// into the description instead.
[[noreturn]] void notJson(const std::string& why) {
  throw JsonDecodingError(Kind::dataCorrupted, "", "The given data was not valid JSON: " + why);
}

bool isValidUtf8(std::string_view text) { return simdjson::validate_utf8(text.data(), text.size()); }

// The first byte at or after `p` that a JSON string cannot hold as it is: the quote, the
// backslash or a control character; `end` when there is none. Sixteen bytes at a time.
const char* findSpecial(const char* p, const char* end) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  // A full load needs sixteen readable bytes. The tail is left to the plain loop below, since the
  // text may be a file mapping with nothing readable behind it.
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // SSE2 compares bytes for order as signed numbers, which would make UTF-8 bytes from 0x80 up
    // look like control characters. The unsigned minimum avoids that: min(0x0A, 0x1F) is the byte
    // itself, so it is special, while min(0xC3, 0x1F) is 0x1F and differs from 0xC3.
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                         _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes));
    const int mask = _mm_movemask_epi8(special);
    // Bit i of the mask stands for byte i, so the lowest set bit is the first special byte.
    // __builtin_ctz is undefined for zero, hence the test before it.
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
  for (; p < end; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == '"' || byte == '\\' || byte < 0x20) return p;
  }
  return end;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the four hex digits at `p` (which has at least four bytes), or -1.
int codeUnit(const char* p) {
  int unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexDigit(p[i]);
    if (digit < 0) return -1;
    unit = (unit << 4) | digit;
  }
  return unit;
}

// Six bits go into each continuation byte: U+20AC becomes 0xE2 0x82 0xAC. Surrogate halves must be
// joined before the call, as unescaped does.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    const char bytes[] = {static_cast<char>(0xC0 | (codePoint >> 6)), static_cast<char>(0x80 | (codePoint & 0x3F))};
    out.append(bytes, 2);
  } else if (codePoint < 0x10000) {
    const char bytes[] = {static_cast<char>(0xE0 | (codePoint >> 12)), static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (codePoint & 0x3F))};
    out.append(bytes, 3);
  } else {
    const char bytes[] = {static_cast<char>(0xF0 | (codePoint >> 18)), static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)),
                          static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)), static_cast<char>(0x80 | (codePoint & 0x3F))};
    out.append(bytes, 4);
  }
}

// The contents of a string whose escapes the parser has already checked, decoded.
std::string unescaped(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  const char* p = raw.data();
  const char* const end = p + raw.size();
  while (p < end) {
    const char* stop = std::find(p, end, '\\');
    out.append(p, static_cast<std::size_t>(stop - p));
    if (stop == end) break;
    // Read without a bounds check, as are the hex digits below; JsonParser::escape has already
    // refused an escape that is cut short.
    const char escape = stop[1];
    p = stop + 2;
    switch (escape) {
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u': {
        auto codePoint = static_cast<std::uint32_t>(codeUnit(p));
        p += 4;
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
          const auto low = static_cast<std::uint32_t>(codeUnit(p + 2));
          codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
          p += 6;
        }
        appendUtf8(out, codePoint);
        break;
      }
      default:  // '"', '\\' and '/' stand for themselves
        out.push_back(escape);
    }
  }
  return out;
}

// A JSON number as the text gives it: an integer token that fits 64 bits keeps its exact value
// (negative ones as signed, others as unsigned); every other number is the nearest double.
struct NumberValue {
  enum class Type { signedInteger, unsignedInteger, floating } type;
  std::int64_t signedValue = 0;
  std::uint64_t unsignedValue = 0;
  double floatingValue = 0;
};

double nearestDouble(std::string_view token) {
  double value = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  if (result.ec == std::errc()) return value;
  // Out of range: strtod gives the underflowed value (zero or a subnormal) or infinity.
  const std::string terminated(token);
  return std::strtod(terminated.c_str(), nullptr);
}

// Expects a token the parser has accepted, so the conversion can fail just by being out of range.
// "-5" becomes signed, "12" unsigned, and "1.0" and "1e3" floating. 18446744073709551616 has one
// too many for 64 bits and falls through to the double 2^64.
NumberValue numberValue(std::string_view token) {
  NumberValue number{NumberValue::Type::floating};
  const bool integral = token.find_first_of(".eE") == std::string_view::npos;
  const char* const first = token.data();
  const char* const last = first + token.size();
  if (integral && token.front() == '-') {
    if (std::from_chars(first, last, number.signedValue).ec == std::errc()) {
      number.type = NumberValue::Type::signedInteger;
      return number;
    }
  } else if (integral) {
    if (std::from_chars(first, last, number.unsignedValue).ec == std::errc()) {
      number.type = NumberValue::Type::unsignedInteger;
      return number;
    }
  }
  number.floatingValue = nearestDouble(token);
  return number;
}

// The kind is the first character of the value in the text. Digits and the minus sign share the
// default.
const char* typeName(char kind) {
  switch (kind) {
    case '{':
      return "object";
    case '[':
      return "array";
    case '"':
      return "string";
    case 't':
    case 'f':
      return "boolean";
    case 'n':
      return "null";
    default:
      return "number";
  }
}

}  // namespace

// The base class is initialised before the members, so errorText reads both strings before they
// are moved from. Its message is built once and kept by std::runtime_error.
JsonDecodingError::JsonDecodingError(Kind kind, std::string codingPath, std::string debugDescription)
    : std::runtime_error(errorText(kind, codingPath, debugDescription)),
      kind_(kind),
      codingPath_(std::move(codingPath)),
      debugDescription_(std::move(debugDescription)) {}

// MARK: Writing

namespace {

constexpr std::size_t stringBufferSize = 8192;
// Must stay above the largest reserve made by the writer, 64 bytes in number, because the code
// after a reserve writes through the cursor without another check.
constexpr std::size_t smallestBufferSize = 256;

}  // namespace

// Setting string_ is what sends output to the string; flush_ stays empty and is not called in this
// mode. The string must outlive the writer's use.
JsonWriter::JsonWriter(std::string& out)
    : string_(&out), buffer_(new char[stringBufferSize]), bufferSize_(stringBufferSize) {
  cursor_ = buffer_.get();
  end_ = cursor_ + bufferSize_;
}

JsonWriter::JsonWriter(std::size_t bufferSize, Flush flush)
    : flush_(std::move(flush)), bufferSize_(std::max(bufferSize, smallestBufferSize)) {
  buffer_.reset(new char[bufferSize_]);
  cursor_ = buffer_.get();
  end_ = cursor_ + bufferSize_;
}

// Hands over the buffered bytes and starts the buffer afresh. The flush function gets a view of
// the buffer itself, which later writes overwrite, so it must use or copy the bytes before it
// returns.
void JsonWriter::spill() {
  const std::string_view pending(buffer_.get(), static_cast<std::size_t>(cursor_ - buffer_.get()));
  // Reset before the bytes are passed on: `pending` still covers them, and a flush that throws
  // does not leave them behind to be sent a second time.
  cursor_ = buffer_.get();
  if (pending.empty()) return;
  if (string_) {
    string_->append(pending);
  } else {
    flush_(pending);
  }
}

void JsonWriter::finish() { spill(); }

void JsonWriter::put(const char* bytes, std::size_t size) {
  if (size <= static_cast<std::size_t>(end_ - cursor_)) {
    std::memcpy(cursor_, bytes, size);
    cursor_ += size;
    return;
  }
  // Earlier bytes must go out first, or a long run sent directly would overtake them.
  spill();
  // With a buffer of 8192 bytes, a run of 4000 that did not fit is copied into the emptied buffer,
  // while one of 5000 skips it and saves a copy.
  if (size < bufferSize_ / 2) {
    std::memcpy(cursor_, bytes, size);
    cursor_ += size;
  } else if (string_) {
    // A long run goes to the output as it is, not through the buffer.
    string_->append(bytes, size);
  } else {
    flush_(std::string_view(bytes, size));
  }
}

// Copies stretches without special bytes in one go and replaces the byte that ends each stretch.
// Slashes and non-ASCII characters pass through as they are, since findSpecial does not stop at
// them.
void JsonWriter::escaped(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* const stop = findSpecial(p, end);
    put(p, static_cast<std::size_t>(stop - p));
    if (stop == end) break;
    const auto byte = static_cast<unsigned char>(*stop);
    p = stop + 1;
    reserve(6);
    *cursor_++ = '\\';
    switch (byte) {
      case '"':
        *cursor_++ = '"';
        break;
      case '\\':
        *cursor_++ = '\\';
        break;
      case '\b':
        *cursor_++ = 'b';
        break;
      case '\f':
        *cursor_++ = 'f';
        break;
      case '\n':
        *cursor_++ = 'n';
        break;
      case '\r':
        *cursor_++ = 'r';
        break;
      case '\t':
        *cursor_++ = 't';
        break;
      default: {
        const char unicode[] = {'u', '0', '0', hex[byte >> 4], hex[byte & 0x0F]};
        std::memcpy(cursor_, unicode, sizeof unicode);
        cursor_ += sizeof unicode;
      }
    }
  }
}

void JsonWriter::quoted(std::string_view text) {
  put('"');
  if (isValidUtf8(text)) {
    escaped(text);
  } else {
    // Invalid UTF-8 is repaired before escaping, because JsonDocument::index refuses a whole
    // document for a single bad byte.
    escaped(Unicode::repairedUtf8(text));
  }
  put('"');
}

void JsonWriter::appendQuoted(std::string& out, std::string_view text) { JsonWriter(out).string(text); }

// Puts the comma before a value or key where one is due. empty_ holds a flag per open container,
// true until its first entry. In [1,2] the 1 finds true and clears it, and the 2 finds false and
// gets the comma. A value after a key skips this, since the key has already placed the comma. At
// the top level empty_ has no entry and nothing is written.
void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!empty_.empty()) {
    if (!empty_.back()) put(',');
    empty_.back() = false;
  }
}

JsonWriter& JsonWriter::open(char bracket) {
  // Must come before the push: the comma belongs to the outer container, whose flag is still on
  // top.
  beforeValue();
  put(bracket);
  empty_.push_back(true);
  ++depth_;
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  put(bracket);
  // Needs a matching open, as pop_back on an empty vector is undefined. Flag and depth are taken
  // back before afterValue, so the closed container counts as a finished value of the level
  // outside it.
  empty_.pop_back();
  --depth_;
  afterValue();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view key) {
  beforeValue();
  quoted(key);
  put(':');
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  beforeValue();
  quoted(text);
  afterValue();
  return *this;
}

template <typename Number>
JsonWriter& JsonWriter::appendNumber(Number value) {
  beforeValue();
  // Enough for the longest shortest-form double, 24 characters as in "-2.2250738585072014e-308",
  // and for the 20 characters of a 64-bit integer. The result of to_chars is used without looking
  // at its error code.
  reserve(32);
  cursor_ = std::to_chars(cursor_, end_, value).ptr;
  afterValue();
  return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t value) { return appendNumber(value); }

JsonWriter& JsonWriter::unsignedInteger(std::uint64_t value) { return appendNumber(value); }

JsonWriter& JsonWriter::number(double value) {
  // Thrown before the comma or a digit is written, though a key that came before is already out.
  if (!std::isfinite(value)) throw JsonEncodingError("A number that is not finite has no JSON form");
  // Plain decimals in the everyday range, as the platform's encoder writes them (a whole-second
  // date is "694000000", not "6.94e+08"); exponents only for very large or very small numbers.
  const double magnitude = std::fabs(value);
  // Zero is below 1e-6 but needs no exponent, so it is let through to the fixed form. The bounds
  // also keep that form within the 64 bytes reserved below: 1e300 written in full would take 301
  // digits.
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e17)) return appendNumber(value);
  beforeValue();
  reserve(64);
  cursor_ = std::to_chars(cursor_, end_, value, std::chars_format::fixed).ptr;
  afterValue();
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  beforeValue();
  put(value ? "true" : "false", value ? 4 : 5);
  afterValue();
  return *this;
}

JsonWriter& JsonWriter::bytes(std::string_view bytes) {
  beforeValue();
  put('"');
  // Encoded in place, in pieces of whole three-byte groups that fit the buffer.
  while (!bytes.empty()) {
    reserve(4);
    // Four characters hold three bytes, so 10 free places give 10 / 4 * 3 = 6 bytes, written as 8
    // characters. Since `room` is a multiple of three, padding can arise in the last piece alone;
    // in the middle it would break the Base64 text.
    const std::size_t room = static_cast<std::size_t>(end_ - cursor_) / 4 * 3;
    const std::string_view piece = bytes.substr(0, room);
    cursor_ = Base64::encodeInto(cursor_, piece);
    bytes.remove_prefix(piece.size());
  }
  put('"');
  afterValue();
  return *this;
}

JsonWriter& JsonWriter::strings(const std::vector<std::string>& texts) {
  beginArray();
  for (const auto& text : texts) string(text);
  return endArray();
}

// MARK: Parsing

// Checks a whole text against the grammar and records every value's place, in one pass.
class JsonParser {
  // Containers are parsed recursively; this bounds the stack whatever limit is asked for.
  static constexpr std::size_t deepestNesting = 1000;

 public:
  JsonParser(JsonDocument& document, const JsonLimits& limits)
      : document_(document),
        begin_(document.text_.data()),
        p_(begin_),
        end_(begin_ + document.text_.size()),
        maximumDepth_(std::min(limits.maximumDepth, deepestNesting)) {}

  void run() {
    // An optional byte order mark, as some editors write one.
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    skipSpace();
    value(0);
    skipSpace();
    // The text is one value and white space: "1 2" fails here at byte 2.
    if (p_ != end_) notJson("unexpected text after the value at byte " + std::to_string(p_ - begin_));
  }

 private:
  // Gives '\0' at the end, which cannot be mistaken for text because JsonDocument::index has cut
  // the text at its first NUL. Callers can thus compare the result without checking for the end.
  char peek() const { return p_ < end_ ? *p_ : '\0'; }

  void skipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  [[noreturn]] void unexpected() const {
    if (p_ >= end_) notJson("unexpected end of the text");
    notJson("unexpected character at byte " + std::to_string(p_ - begin_));
  }

  // Appends a node and returns its index, which container needs to fill in the extent later. Nodes
  // live in blocks of a fixed size, so growth adds a block and does not copy earlier nodes. The
  // high bits of the index choose the block and the low bits the place in it.
  std::size_t push(const char* at, std::uint32_t extent) {
    const std::size_t index = document_.count_;
    if ((index >> JsonDocument::blockShift) == document_.blocks_.size()) {
      document_.blocks_.emplace_back(new JsonDocument::Node[std::size_t{1} << JsonDocument::blockShift]);
    }
    // The casts to 32 bits lose nothing, since parse and parseFile refuse texts longer than
    // largestIndexableText.
    document_.blocks_[index >> JsonDocument::blockShift][index & JsonDocument::blockMask] = {
        static_cast<std::uint32_t>(at - begin_), extent};
    ++document_.count_;
    return index;
  }

  // A container's extent is the index just past its last descendant. In {"a":[1,2]} the nodes are
  // object 0, key 1, array 2 and numbers 3 and 4, so both containers get 5. An empty container
  // gets its own index plus one.
  void close(std::size_t index) {
    document_.blocks_[index >> JsonDocument::blockShift][index & JsonDocument::blockMask].extent =
        static_cast<std::uint32_t>(document_.count_);
  }

  void value(std::size_t depth) {
    switch (peek()) {
      case '{':
        container(depth + 1, '}');
        return;
      case '[':
        container(depth + 1, ']');
        return;
      case '"':
        string();
        return;
      case 't':
        literal("true");
        return;
      case 'f':
        literal("false");
        return;
      case 'n':
        literal("null");
        return;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        number();
        return;
      default:
        unexpected();
    }
  }

  // The outermost container has depth 1: with a limit of 2, [[1]] passes and [[[1]]] fails. The
  // check comes before the recursion goes on, which is what bounds the stack.
  void enter(std::size_t depth) const {
    if (depth > maximumDepth_) notJson("nested more than " + std::to_string(maximumDepth_) + " levels deep");
  }

  // An object or an array, up to its closing bracket; members of an object begin with a key.
  void container(std::size_t depth, char closing) {
    enter(depth);
    // The container's node goes in ahead of its children, with extent 0 until close knows where
    // they end.
    const std::size_t index = push(p_++, 0);
    skipSpace();
    // An empty container is settled here because the loop demands an entry on each round. That is
    // also why "[1,]" is refused: after the comma, value meets the bracket.
    if (peek() == closing) {
      ++p_;
      close(index);
      return;
    }
    for (;;) {
      if (closing == '}') key();
      value(depth);
      skipSpace();
      const char c = peek();
      if (c == closing) break;
      if (c != ',') unexpected();
      ++p_;
      skipSpace();
    }
    ++p_;
    close(index);
  }

  // Stores the key as a string node directly before the node of its value. JsonReader::find relies
  // on that neighbourhood.
  void key() {
    if (peek() != '"') unexpected();
    string();
    skipSpace();
    if (peek() != ':') unexpected();
    ++p_;
    skipSpace();
  }

  void string() {
    const char* const start = p_++;
    bool escaped = false;
    for (;;) {
      const char* const stop = findSpecial(p_, end_);
      // escape works from `p_`, so it must stand at the backslash before the call.
      p_ = stop;
      if (stop == end_) notJson("unterminated string starting at byte " + std::to_string(start - begin_));
      if (*stop == '"') break;
      if (*stop != '\\') notJson("control character in a string at byte " + std::to_string(stop - begin_));
      escaped = true;
      escape();
    }
    // The length is that of the raw contents between the quotes, with escapes not decoded: a,
    // backslash, n, b counts as 4. The flag shares the field with the length and tells readers
    // whether decoding is needed; without it the text can be compared or copied as it stands.
    const auto length = static_cast<std::uint32_t>(p_ - start - 1);
    push(start, length | (escaped ? JsonDocument::escapedFlag : 0));
    ++p_;
  }

  // One escape sequence at `p_` (the backslash); surrogates must come in pairs.
  void escape() {
    if (end_ - p_ < 2) unexpected();
    const char c = p_[1];
    if (c != 'u') {
      // std::strchr also finds the terminating NUL of its list, so '\0' has to be refused
      // separately.
      if (!std::strchr("\"\\/bfnrt", c) || c == '\0') notJson("invalid escape at byte " + std::to_string(p_ - begin_));
      p_ += 2;
      return;
    }
    const int unit = end_ - p_ >= 6 ? codeUnit(p_ + 2) : -1;
    if (unit < 0) notJson("invalid \\u escape at byte " + std::to_string(p_ - begin_));
    if (unit >= 0xDC00 && unit <= 0xDFFF) notJson("unpaired surrogate at byte " + std::to_string(p_ - begin_));
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // The full pair takes twelve bytes. If the second half is missing or malformed, `low` is -1,
      // which is below 0xDC00 and fails the same test as a wrong code unit.
      const int low = end_ - p_ >= 12 && p_[6] == '\\' && p_[7] == 'u' ? codeUnit(p_ + 8) : -1;
      if (low < 0xDC00 || low > 0xDFFF) notJson("unpaired surrogate at byte " + std::to_string(p_ - begin_));
      p_ += 12;
      return;
    }
    p_ += 6;
  }

  void literal(std::string_view word) {
    // The length is compared first so that memcmp stays inside the text. What follows the word is
    // left to the caller: in "truex" the x is refused by container or run.
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) unexpected();
    push(p_, static_cast<std::uint32_t>(word.size()));
    p_ += word.size();
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  void digits() {
    if (!isDigit(peek())) unexpected();
    while (isDigit(peek())) ++p_;
  }

  void number() {
    const char* const start = p_;
    if (peek() == '-') ++p_;
    const char* const integerStart = p_;
    // A leading zero stands alone: in "01" the 1 is left over, and the caller refuses it.
    if (peek() == '0') {
      ++p_;
    } else {
      digits();
    }
    // The value is below 10 to the power of integer digits plus exponent, so a sum up to 300 is
    // sure to fit a double and needs no conversion. "1e300" has 1 + 300 = 301, is converted and
    // passes; "1e400" becomes infinite and is refused. A negative exponent is not subtracted,
    // which at worst costs a needless conversion. Numbers too small for a double are accepted.
    const auto integerDigits = static_cast<std::size_t>(p_ - integerStart);
    bool mayOverflow = integerDigits > 300;
    if (peek() == '.') {
      ++p_;
      digits();
    }
    if (peek() == 'e' || peek() == 'E') {
      ++p_;
      const bool negative = peek() == '-';
      if (peek() == '+' || peek() == '-') ++p_;
      const char* const exponentStart = p_;
      digits();
      if (!negative) {
        // Only a number that may reach 10^300 is converted to see whether a double holds it.
        std::size_t exponent = 0;
        // Stopping once the exponent exceeds 100000 keeps a long run of digits from overflowing
        // the sum.
        for (const char* d = exponentStart; d < p_ && exponent <= 100000; ++d) exponent = exponent * 10 + static_cast<std::size_t>(*d - '0');
        mayOverflow = mayOverflow || integerDigits + exponent > 300;
      }
    }
    const std::string_view token(start, static_cast<std::size_t>(p_ - start));
    if (mayOverflow && !std::isfinite(nearestDouble(token))) notJson("number overflow parsing '" + std::string(token.substr(0, 64)) + "'");
    push(start, static_cast<std::uint32_t>(token.size()));
  }

  JsonDocument& document_;
  // Node offsets count from here, a byte order mark included, so they apply to text_ directly. The
  // declaration order matters: `p_` and `end_` are initialised from this member.
  const char* const begin_;
  const char* p_;
  const char* const end_;
  const std::size_t maximumDepth_;
};

namespace {

// Index offsets are 32 bits and string lengths 31, whatever limit is asked for.
constexpr std::size_t largestIndexableText = 0x7FFFFFFF;

[[noreturn]] void tooLarge(std::size_t size, std::size_t limit) {
  throw JsonDecodingError(Kind::dataCorrupted, "",
                          "The document has " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
                              " bytes a document may have");
}

[[noreturn]] void outOfMemory() {
  throw JsonDecodingError(Kind::dataCorrupted, "", "There was not enough memory to read the document");
}

}  // namespace

// Checks and indexes the text held by `document`.
void JsonDocument::index(JsonDocument& document, const JsonLimits& limits) {
  // A NUL byte ends the text as the end of input does: what follows is never looked at.
  const std::string_view whole = document.text_;
  document.text_ = whole.substr(0, std::min(whole.size(), static_cast<std::size_t>(
                                                              std::find(whole.begin(), whole.end(), '\0') - whole.begin())));
  // One check of the whole text up front lets readers hand out strings later without checking them
  // again.
  if (!isValidUtf8(document.text_)) notJson("the text is not valid UTF-8");
  try {
    JsonParser(document, limits).run();
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes a decoding error too, so callers meet the same exception type
    // as for a malformed text.
    outOfMemory();
  }
}

JsonDocument JsonDocument::parse(std::string_view text, const JsonLimits& limits) {
  const std::size_t limit = std::min(limits.maximumByteCount, largestIndexableText);
  if (text.size() > limit) tooLarge(text.size(), limit);
  JsonDocument document;
  // The text is viewed and not copied: the caller has to keep it alive and unchanged while the
  // document is in use.
  document.text_ = text;
  index(document, limits);
  return document;
}

JsonDocument JsonDocument::parseFile(int fileDescriptor, const JsonLimits& limits) {
  struct stat status {};
  if (::fstat(fileDescriptor, &status) != 0) throw std::system_error(errno, std::generic_category(), "fstat");
  if (!S_ISREG(status.st_mode)) throw JsonDecodingError(Kind::dataCorrupted, "", "The document is not a regular file");
  const auto size = static_cast<std::size_t>(status.st_size);
  const std::size_t limit = std::min(limits.maximumByteCount, largestIndexableText);
  if (size > limit) tooLarge(size, limit);
  // mmap refuses a length of zero. Going through parse gives an empty file the same error as an
  // empty text, "unexpected end of the text".
  if (size == 0) return parse(std::string_view(), limits);

  // The mapping stays valid after the descriptor is closed, so the document does not keep the
  // descriptor. MAP_POPULATE reads the pages ahead, since the parser is about to go through them.
  void* const mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fileDescriptor, 0);
  if (mapping == MAP_FAILED) {
    if (errno == ENOMEM) outOfMemory();
    throw std::system_error(errno, std::generic_category(), "mmap");
  }
  JsonDocument document;
  // The document takes the mapping before indexing starts, so that its destructor unmaps the file
  // when index throws.
  document.mapping_ = mapping;
  document.mappingSize_ = size;
  document.text_ = std::string_view(static_cast<const char*>(mapping), size);
  index(document, limits);
  return document;
}

// Clearing the source's mapping leaves a single owner to unmap it. The text view stays right
// because the mapped address does not change. Readers point to the document object, so those made
// before a move do not follow it.
JsonDocument::JsonDocument(JsonDocument&& other) noexcept
    : text_(other.text_),
      mapping_(std::exchange(other.mapping_, nullptr)),
      mappingSize_(std::exchange(other.mappingSize_, 0)),
      blocks_(std::move(other.blocks_)),
      count_(std::exchange(other.count_, 0)) {}

JsonDocument& JsonDocument::operator=(JsonDocument&& other) noexcept {
  if (this != &other) {
    // The old mapping is given up before its address is overwritten. The self-assignment test
    // matters here, as it would otherwise unmap the very text being kept.
    release();
    text_ = other.text_;
    mapping_ = std::exchange(other.mapping_, nullptr);
    mappingSize_ = std::exchange(other.mappingSize_, 0);
    blocks_ = std::move(other.blocks_);
    count_ = std::exchange(other.count_, 0);
  }
  return *this;
}

JsonDocument::~JsonDocument() { release(); }

void JsonDocument::release() {
  if (mapping_) ::munmap(mapping_, mappingSize_);
  mapping_ = nullptr;
  mappingSize_ = 0;
}

// MARK: Reading

std::string JsonReader::codingPath() const {
  // Parents are linked upwards, so the steps are gathered from here to the root and then written
  // in reverse: "items", element 2 and "name" give "items[2].name". The root adds nothing. The
  // path is built when it is asked for, by following pointers to the parent readers, which must
  // therefore still be alive.
  std::vector<const JsonReader*> chain;
  for (const JsonReader* reader = this; reader && reader->parent_; reader = reader->parent_) chain.push_back(reader);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->isElement_) {
      path += "[" + std::to_string((*it)->position_) + "]";
    } else {
      if (!path.empty()) path.push_back('.');
      path.append((*it)->key_);
    }
  }
  return path;
}

void JsonReader::fail(JsonDecodingError::Kind kind, const std::string& description) const {
  throw JsonDecodingError(kind, codingPath(), description);
}

// Serves a complaint about a member for which there is no reader at hand: the key is joined to
// this reader's own path.
void JsonReader::corruptedAt(std::string_view key, const std::string& description) const {
  std::string path = codingPath();
  if (!path.empty()) path.push_back('.');
  path.append(key);
  throw JsonDecodingError(Kind::dataCorrupted, std::move(path), description);
}

void JsonReader::mismatch(const char* expected) const {
  // Null is reported as a missing value and not as a wrong type. member has already refused null,
  // so this concerns array elements and the root.
  if (isNull()) fail(JsonDecodingError::Kind::valueNotFound, std::string("Expected ") + expected + " but found null");
  fail(JsonDecodingError::Kind::typeMismatch, std::string("Expected ") + expected + " but found " + typeName(kind()));
}

void JsonReader::requireObject() const {
  if (kind() != '{') mismatch("an object");
}

void JsonReader::requireArray() const {
  if (kind() != '[') mismatch("an array");
}

// The text of a scalar; for a string, the raw contents without quotes. Not for objects and arrays,
// whose extent is a node index and not a length.
std::string_view JsonReader::token() const {
  const auto& node = document_->node(index_);
  const char kind = document_->kindOf(index_);
  if (kind == '"') return document_->text().substr(node.offset + 1, node.extent & ~JsonDocument::escapedFlag);
  return document_->text().substr(node.offset, node.extent);
}

std::optional<std::size_t> JsonReader::find(std::string_view key) const {
  requireObject();
  std::optional<std::size_t> found;
  const std::size_t end = document_->node(index_).extent;
  // Keys and values alternate among the children, so the value of the key at `name` is at `name +
  // 1`. Moving on from the value skips whatever is nested in it, and a key of the same name deeper
  // down is not matched.
  for (std::size_t name = index_ + 1; name < end;) {
    const auto& node = document_->node(name);
    const std::string_view raw = document_->text().substr(node.offset + 1, node.extent & ~JsonDocument::escapedFlag);
    const bool matches = (node.extent & JsonDocument::escapedFlag) ? unescaped(raw) == key : raw == key;
    // Of two members with the same key, the later one counts.
    if (matches) found = name + 1;
    name = document_->next(name + 1);
  }
  return found;
}

JsonReader JsonReader::member(std::string_view key) const {
  const auto found = find(key);
  // The path in this error is that of the object; the missing key is named in the description.
  if (!found) fail(JsonDecodingError::Kind::keyNotFound, "No value for key \"" + std::string(key) + "\"");
  JsonReader child(*document_, *found, this, key);
  // Raised on the child, so the path ends in the key whose value is null.
  if (child.isNull()) child.fail(JsonDecodingError::Kind::valueNotFound, "Expected a value but found null");
  return child;
}

std::optional<JsonReader> JsonReader::optionalMember(std::string_view key) const {
  const auto found = find(key);
  // A missing key and a null value count the same. A reader that is not on an object still throws,
  // from find.
  if (!found || document_->kindOf(*found) == 'n') return std::nullopt;
  return JsonReader(*document_, *found, this, key);
}

std::size_t JsonReader::elementCount() const {
  requireArray();
  std::size_t count = 0;
  const std::size_t end = document_->node(index_).extent;
  // Counts by walking the direct children, so the cost grows with the array; a caller that loops
  // should keep the result.
  for (std::size_t child = index_ + 1; child < end; child = document_->next(child)) ++count;
  return count;
}

std::string JsonReader::takeString() const {
  if (kind() != '"') mismatch("a string");
  const std::string_view raw = token();
  if (document_->node(index_).extent & JsonDocument::escapedFlag) return unescaped(raw);
  return std::string(raw);
}

bool JsonReader::boolean() const {
  if (kind() != 't' && kind() != 'f') mismatch("a boolean");
  return kind() == 't';
}

namespace {

bool isNumberKind(char kind) { return kind == '-' || (kind >= '0' && kind <= '9'); }

}  // namespace

std::int64_t JsonReader::integer() const {
  if (!isNumberKind(kind())) mismatch("an integer");
  const NumberValue value = numberValue(token());
  switch (value.type) {
    case NumberValue::Type::signedInteger:
      return value.signedValue;
    case NumberValue::Type::unsignedInteger:
      // Positive tokens arrive as unsigned, so 9223372036854775807 passes and 9223372036854775808
      // goes to the error below.
      if (value.unsignedValue <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(value.unsignedValue);
      break;
    case NumberValue::Type::floating: {
      const double number = value.floatingValue;
      // [-2^63, 2^63) holds exactly the doubles that convert to a 64-bit integer.
      if (number >= -9223372036854775808.0 && number < 9223372036854775808.0 && std::trunc(number) == number) {
        return static_cast<std::int64_t>(number);
      }
    }
  }
  corrupted("Parsed JSON number <" + std::string(token()) + "> does not fit in a 64-bit integer");
}

std::uint64_t JsonReader::unsignedInteger() const {
  if (!isNumberKind(kind())) mismatch("an integer");
  const NumberValue value = numberValue(token());
  switch (value.type) {
    case NumberValue::Type::unsignedInteger:
      return value.unsignedValue;
    case NumberValue::Type::signedInteger:
      // Tokens with a minus sign arrive as signed, so "-0" passes as 0 and "-1" goes to the error
      // below.
      if (value.signedValue >= 0) return static_cast<std::uint64_t>(value.signedValue);
      break;
    case NumberValue::Type::floating: {
      const double number = value.floatingValue;
      // The upper bound is 2^64 itself and is excluded: the largest 64-bit value has no exact
      // double, and converting 2^64 would be undefined.
      if (number >= 0.0 && number < 18446744073709551616.0 && std::trunc(number) == number) {
        return static_cast<std::uint64_t>(number);
      }
    }
  }
  corrupted("Parsed JSON number <" + std::string(token()) + "> does not fit in an unsigned 64-bit integer");
}

double JsonReader::number() const {
  if (!isNumberKind(kind())) mismatch("a number");
  const NumberValue value = numberValue(token());
  switch (value.type) {
    case NumberValue::Type::signedInteger:
      // Integers beyond 2^53 are rounded to a double here: 9007199254740993 gives
      // 9007199254740992.
      return static_cast<double>(value.signedValue);
    case NumberValue::Type::unsignedInteger:
      return static_cast<double>(value.unsignedValue);
    case NumberValue::Type::floating:
      break;
  }
  return value.floatingValue;
}

Uuid JsonReader::uuid() const {
  const auto text = takeString();
  const auto parsed = Uuid::parse(text);
  if (!parsed) corrupted("Attempted to decode a UUID from invalid text");
  return *parsed;
}

Url JsonReader::url() const {
  const auto text = takeString();
  auto parsed = Url::parse(text);
  if (!parsed) corrupted("Invalid URL string");
  return std::move(*parsed);
}

std::string JsonReader::bytes() const {
  if (kind() != '"') mismatch("a Base64 string");
  std::optional<std::string> decoded;
  // "/" is a Base64 character and JSON allows it to be written as "\/", so an escaped string must
  // be decoded first. Without escapes the text is decoded where it lies.
  if (document_->node(index_).extent & JsonDocument::escapedFlag) {
    decoded = Base64::decodeToString(unescaped(token()));
  } else {
    decoded = Base64::decodeToString(token());
  }
  if (!decoded) corrupted("Encountered data that is not valid Base64");
  return std::move(*decoded);
}

std::vector<std::string> JsonReader::takeStrings() const {
  std::vector<std::string> texts;
  // An element that is not a string throws, so the list is returned whole or not at all.
  forEachElement([&](const JsonReader& element) { texts.push_back(element.takeString()); });
  return texts;
}

}  // namespace trovane
