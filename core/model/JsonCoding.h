#pragma once

#include "core/foundation/Date.h"
#include "core/foundation/Url.h"
#include "core/foundation/Uuid.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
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

// Writes compact JSON straight into a string: members come out in the order they are written,
// and every value is copied once, into the output. Text that is not valid UTF-8 is written in
// its repaired form (each ill-formed sequence as U+FFFD), so one odd value cannot make the whole
// document unwritable.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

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

  // The string form of `text` as a JSON string literal, quotes included (UTF-8 repaired).
  static void appendQuoted(std::string& out, std::string_view text);

 private:
  void beforeValue();
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);
  // The shortest text that reads back as the same value.
  template <typename Number>
  JsonWriter& appendNumber(Number value);

  std::string& out_;
  // One flag per open container: whether it still has no member.
  std::vector<bool> empty_;
  bool afterKey_ = false;
};

// Reads one value of a parsed document at a coding path. Readers are made on the stack while
// a document is read: a child refers to its parent only to name its path in an error. Text
// values are moved out of the parsed document instead of copied.
class JsonReader {
 public:
  using Value = nlohmann::json;

  // Parses JSON text; text that is not JSON gives a dataCorrupted error.
  static Value parse(std::string_view text);

  explicit JsonReader(Value& root) : value_(root) {}

  std::string codingPath() const;
  [[noreturn]] void fail(JsonDecodingError::Kind kind, const std::string& description) const;
  [[noreturn]] void corrupted(const std::string& description) const { fail(JsonDecodingError::Kind::dataCorrupted, description); }
  // Corrupted data reported at a member of this object, whether or not the member is there.
  [[noreturn]] void corruptedAt(std::string_view key, const std::string& description) const;

  bool isNull() const { return value_.is_null(); }

  // Objects. A required member that is missing is keyNotFound, one that is null valueNotFound;
  // an optional member that is missing or null is absent.
  JsonReader member(std::string_view key) const;
  std::optional<JsonReader> optionalMember(std::string_view key) const;
  bool hasMember(std::string_view key) const { return optionalMember(key).has_value(); }

  // Arrays: calls `read(element)` for each element in order.
  template <typename Read>
  void forEachElement(Read read) const {
    requireArray();
    for (std::size_t i = 0; i < value_.size(); ++i) read(JsonReader(value_[i], this, i));
  }
  std::size_t elementCount() const {
    requireArray();
    return value_.size();
  }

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
  JsonReader(Value& value, const JsonReader* parent, std::string_view key)
      : value_(value), parent_(parent), key_(key) {}
  JsonReader(Value& value, const JsonReader* parent, std::size_t index)
      : value_(value), parent_(parent), index_(index), isElement_(true) {}

  void requireObject() const;
  void requireArray() const;
  [[noreturn]] void mismatch(const char* expected) const;

  Value& value_;
  const JsonReader* parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = 0;
  bool isElement_ = false;
};

}  // namespace trovane
