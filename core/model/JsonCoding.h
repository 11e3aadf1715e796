#pragma once

#include "foundation/Date.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// The stored JSON conventions in one place: dates as seconds since 2001 (a number), bytes as
// padded standard Base64, UUIDs as upper-case canonical text, URLs as absolute text; optional
// members left out when absent and read back as absent when missing or null.

// Why a stored document could not be read. The coding path names the value at fault, such as
// "entries[2].reference.lastKnownURL" (empty for the document itself).
class JsonDecodingError : public std::runtime_error {
 public:
  enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

  JsonDecodingError(Kind kind, std::string codingPath, std::string debugDescription);

  Kind kind() const { return kind_; }
  const std::string& codingPath() const { return codingPath_; }
  const std::string& debugDescription() const { return debugDescription_; }

 private:
  Kind kind_;
  std::string codingPath_;
  std::string debugDescription_;
};

// A value that has no JSON form (a date that is not a finite number).
class JsonEncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes compact JSON: members come out in the order they are written. Text that is not valid
// UTF-8 is written in its repaired form (each ill-formed sequence as U+FFFD), so one odd value
// cannot make the whole document unwritable.
//
// Two outputs: a string, which holds everything written as soon as a whole top-level value is
// done; or a stream, where bytes gather in a small buffer that is handed to `flush` whenever it
// fills (long runs of text go to `flush` directly, without passing through the buffer) and at
// `finish()`. A stream never holds the whole document, so writing a large one touches no more
// fresh memory than the buffer.
class JsonWriter {
 public:
  using Flush = std::function<void(std::string_view bytes)>;

  // Appends to `out`.
  explicit JsonWriter(std::string& out);
  // Streams through a buffer of `bufferSize` bytes, reused for the whole document.
  JsonWriter(std::size_t bufferSize, Flush flush);
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  JsonWriter& beginObject() { return open('{'); }
  JsonWriter& endObject() { return close('}'); }
  JsonWriter& beginArray() { return open('['); }
  JsonWriter& endArray() { return close(']'); }
  // The key of the next member of the current object.
  JsonWriter& key(std::string_view key);

  JsonWriter& string(std::string_view text);
  JsonWriter& integer(std::int64_t value);
  JsonWriter& unsignedInteger(std::uint64_t value);
  // The shortest text that reads back as the same double; throws JsonEncodingError for NaN
  // and infinities.
  JsonWriter& number(double value);
  JsonWriter& boolean(bool value);
  JsonWriter& date(Date date) { return number(date.secondsSinceReferenceDate); }
  JsonWriter& uuid(const Uuid& uuid) { return string(uuid.uuidString()); }
  JsonWriter& url(const Url& url) { return string(url.absoluteString()); }
  JsonWriter& bytes(std::string_view bytes);
  JsonWriter& bytes(std::span<const std::uint8_t> bytes) {
    return this->bytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  JsonWriter& strings(const std::vector<std::string>& texts);

  // Hands what is still buffered to the output. Called by itself when a top-level value ends.
  void finish();

  // The string form of `text` as a JSON string literal, quotes included (UTF-8 repaired).
  static void appendQuoted(std::string& out, std::string_view text);

 private:
  void beforeValue();
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);
  void afterValue() {
    if (depth_ == 0) finish();
  }
  template <typename Number>
  JsonWriter& appendNumber(Number value);
  void quoted(std::string_view text);
  void escaped(std::string_view validText);
  void put(char c) {
    if (cursor_ == end_) spill();
    *cursor_++ = c;
  }
  void put(const char* bytes, std::size_t size);
  // Room for at least `size` bytes at `cursor_` (at most the buffer's size).
  void reserve(std::size_t size) {
    if (static_cast<std::size_t>(end_ - cursor_) < size) spill();
  }
  void spill();

  std::string* string_ = nullptr;
  Flush flush_;
  std::unique_ptr<char[]> buffer_;
  std::size_t bufferSize_ = 0;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  // One flag per open container: whether it still has no member.
  std::vector<bool> empty_;
  std::size_t depth_ = 0;
  bool afterKey_ = false;
};

// Bounds that every document read must keep, far above what a real document needs. A larger or
// deeper text is refused before its values are looked at, so that a damaged or hostile file
// costs a bounded amount of time and memory.
struct JsonLimits {
  std::size_t maximumByteCount = std::size_t{128} << 20;
  std::size_t maximumDepth = 64;
};

// A JSON text checked whole and indexed: every value's place in the text, so that values are
// found without a tree of copies. Text values are decoded only when asked for, each straight
// into the string that keeps it. The text must stay alive and unchanged while the document is
// read; a document read from a file maps the file instead of copying it.
//
// The grammar is strict JSON as RFC 8259 gives it: UTF-8 (an optional byte order mark at the
// start), no comments, nothing after the value; escapes must be well formed and surrogates
// paired; a number that does not fit a double is refused; of two members with the same key the
// later one counts. A NUL byte ends the text as the end of input does.
class JsonDocument {
 public:
  // Checks and indexes `text`; throws dataCorrupted at the document itself for text that is not
  // JSON, too large or too deeply nested, or when memory runs out.
  static JsonDocument parse(std::string_view text, const JsonLimits& limits);
  // The same for the file open at `fileDescriptor`, mapped read-only. Throws dataCorrupted when it
  // is not a regular file or larger than the limit (without reading it), and std::system_error
  // when it cannot be mapped. The file must not be truncated while the document lives (a
  // replacement through rename, as every save makes, is harmless).
  static JsonDocument parseFile(int fileDescriptor, const JsonLimits& limits);

  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  ~JsonDocument();

  std::string_view text() const { return text_; }

  // One value: where it starts in the text and, for an object or array, the index just past its
  // last descendant; for a string, the length of its raw contents and whether they hold escapes;
  // for any other value, its length.
  struct Node {
    std::uint32_t offset;
    std::uint32_t extent;
  };
  static constexpr std::uint32_t escapedFlag = 0x80000000u;

  const Node& node(std::size_t index) const { return blocks_[index >> blockShift][index & blockMask]; }
  std::size_t nodeCount() const { return count_; }
  char kindOf(std::size_t index) const { return text_[node(index).offset]; }
  // The index that follows the value at `index` and all of its descendants.
  std::size_t next(std::size_t index) const {
    const char kind = kindOf(index);
    return kind == '{' || kind == '[' ? node(index).extent : index + 1;
  }

 private:
  friend class JsonParser;
  static constexpr std::size_t blockShift = 14;
  static constexpr std::size_t blockMask = (std::size_t{1} << blockShift) - 1;

  JsonDocument() = default;
  static void index(JsonDocument& document, const JsonLimits& limits);
  void release();

  std::string_view text_;
  void* mapping_ = nullptr;
  std::size_t mappingSize_ = 0;
  // Nodes in fixed blocks, so that growing never copies the index or doubles its footprint.
  std::vector<std::unique_ptr<Node[]>> blocks_;
  std::size_t count_ = 0;
};

// Reads one value of a parsed document at a coding path. Readers are made on the stack while
// a document is read: a child refers to its parent only to name its path in an error.
class JsonReader {
 public:
  using Value = JsonDocument;

  // Parses JSON text within the default limits; text that is not JSON gives a dataCorrupted
  // error. The text must outlive the document.
  static Value parse(std::string_view text) { return JsonDocument::parse(text, JsonLimits{}); }

  explicit JsonReader(const Value& root) : document_(&root), index_(0) {}

  std::string codingPath() const;
  [[noreturn]] void fail(JsonDecodingError::Kind kind, const std::string& description) const;
  [[noreturn]] void corrupted(const std::string& description) const { fail(JsonDecodingError::Kind::dataCorrupted, description); }
  // Corrupted data reported at a member of this object, whether or not the member is there.
  [[noreturn]] void corruptedAt(std::string_view key, const std::string& description) const;

  bool isNull() const { return kind() == 'n'; }

  // Objects. A required member that is missing is keyNotFound, one that is null valueNotFound;
  // an optional member that is missing or null is absent.
  JsonReader member(std::string_view key) const;
  std::optional<JsonReader> optionalMember(std::string_view key) const;
  bool hasMember(std::string_view key) const { return optionalMember(key).has_value(); }

  // Arrays: calls `read(element)` for each element in order.
  template <typename Read>
  void forEachElement(Read read) const {
    requireArray();
    const std::size_t end = document_->node(index_).extent;
    std::size_t position = 0;
    for (std::size_t child = index_ + 1; child < end; child = document_->next(child)) {
      read(JsonReader(*document_, child, this, position++));
    }
  }
  std::size_t elementCount() const;

  // The decoded text, in a string of its own.
  std::string takeString() const;
  bool boolean() const;
  // An integer that the JSON number holds exactly (5.0 reads as 5; 1.5 or a number beyond the
  // type's range is dataCorrupted).
  std::int64_t integer() const;
  std::uint64_t unsignedInteger() const;
  double number() const;
  Date date() const { return Date{number()}; }
  Uuid uuid() const;
  Url url() const;
  // Base64 text decoded; the bytes are held in a string.
  std::string bytes() const;
  std::vector<std::string> takeStrings() const;

 private:
  JsonReader(const Value& document, std::size_t index, const JsonReader* parent, std::string_view key)
      : document_(&document), index_(index), parent_(parent), key_(key) {}
  JsonReader(const Value& document, std::size_t index, const JsonReader* parent, std::size_t position)
      : document_(&document), index_(index), parent_(parent), position_(position), isElement_(true) {}

  char kind() const { return document_->kindOf(index_); }
  std::string_view token() const;
  // The index of the member's value (the last one of that key), or none.
  std::optional<std::size_t> find(std::string_view key) const;
  void requireObject() const;
  void requireArray() const;
  [[noreturn]] void mismatch(const char* expected) const;

  const Value* document_;
  std::size_t index_;
  const JsonReader* parent_ = nullptr;
  std::string_view key_;
  std::size_t position_ = 0;
  bool isElement_ = false;
};

}  // namespace trovane
