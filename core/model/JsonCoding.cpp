#include "core/model/JsonCoding.h"

#include "core/foundation/Base64.h"
#include "core/foundation/Unicode.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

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

std::string errorText(JsonDecodingError::Kind kind, const std::string& codingPath, const std::string& description) {
  std::string text = kindName(kind);
  if (!codingPath.empty()) text += " at " + codingPath;
  text += ": ";
  text += description;
  return text;
}

// Bytes that end a run of text copied as it is: the quote, the backslash, control characters
// (escaped) and the start of every multi-byte sequence (checked for well-formedness).
constexpr std::array<bool, 256> stopTable() {
  std::array<bool, 256> table{};
  for (std::size_t i = 0; i < 0x20; ++i) table[i] = true;
  table['"'] = true;
  table['\\'] = true;
  for (std::size_t i = 0x80; i < 256; ++i) table[i] = true;
  return table;
}

constexpr auto stops = stopTable();

// Appends `text` escaped, without quotes; false (with `out` partly written) when the text is
// not valid UTF-8.
bool appendEscaped(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t byte = bytes[i];
    if (!stops[byte]) {
      ++i;
      continue;
    }
    if (byte >= 0x80) {
      // A multi-byte sequence stays in the run when it is well formed.
      // A sequence is at most four bytes long, so the window keeps offsets small.
      const auto window = static_cast<std::int32_t>(std::min<std::size_t>(4, size - i));
      std::int32_t length = 0;
      UChar32 c;
      U8_NEXT(bytes + i, length, window, c);
      if (c < 0) return false;
      i += static_cast<std::size_t>(length);
      continue;
    }
    out.append(text.data() + runStart, i - runStart);
    std::string_view escape;
    switch (byte) {
      case '"':
        escape = "\\\"";
        break;
      case '\\':
        escape = "\\\\";
        break;
      case '\b':
        escape = "\\b";
        break;
      case '\f':
        escape = "\\f";
        break;
      case '\n':
        escape = "\\n";
        break;
      case '\r':
        escape = "\\r";
        break;
      case '\t':
        escape = "\\t";
        break;
      default: {
        const char unicode[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0x0F]};
        out.append(unicode, sizeof unicode);
      }
    }
    out.append(escape.data(), escape.size());
    runStart = ++i;
  }
  out.append(text.data() + runStart, size - runStart);
  return true;
}

}  // namespace

JsonDecodingError::JsonDecodingError(Kind kind, std::string codingPath, std::string debugDescription)
    : std::runtime_error(errorText(kind, codingPath, debugDescription)),
      kind_(kind),
      codingPath_(std::move(codingPath)),
      debugDescription_(std::move(debugDescription)) {}

// MARK: Writing

void JsonWriter::appendQuoted(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.push_back('"');
  if (!appendEscaped(out, text)) {
    out.resize(start + 1);
    appendEscaped(out, Unicode::repairedUtf8(text));
  }
  out.push_back('"');
}

void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!empty_.empty()) {
    if (!empty_.back()) out_.push_back(',');
    empty_.back() = false;
  }
}

JsonWriter& JsonWriter::open(char bracket) {
  beforeValue();
  out_.push_back(bracket);
  empty_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  out_.push_back(bracket);
  empty_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view key) {
  beforeValue();
  appendQuoted(out_, key);
  out_.push_back(':');
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  beforeValue();
  appendQuoted(out_, text);
  return *this;
}

template <typename Number>
JsonWriter& JsonWriter::appendNumber(Number value) {
  beforeValue();
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
  return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t value) { return appendNumber(value); }

JsonWriter& JsonWriter::unsignedInteger(std::uint64_t value) { return appendNumber(value); }

JsonWriter& JsonWriter::number(double value) {
  if (!std::isfinite(value)) throw JsonEncodingError("A number that is not finite has no JSON form");
  // Plain decimals in the everyday range, as the platform's encoder writes them (a whole-second
  // date is "694000000", not "6.94e+08"); exponents only for very large or very small numbers.
  const double magnitude = std::fabs(value);
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e17)) return appendNumber(value);
  beforeValue();
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  out_.append(buffer, result.ptr);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  beforeValue();
  out_.append(value ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::bytes(std::string_view bytes) {
  beforeValue();
  out_.push_back('"');
  Base64::appendEncoded(out_, bytes);
  out_.push_back('"');
  return *this;
}

JsonWriter& JsonWriter::strings(const std::vector<std::string>& texts) {
  beginArray();
  for (const auto& text : texts) string(text);
  return endArray();
}

// MARK: Reading

JsonReader::Value JsonReader::parse(std::string_view text) {
  try {
    return Value::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& error) {
    throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "",
                            std::string("The given data was not valid JSON: ") + error.what());
  }
}

std::string JsonReader::codingPath() const {
  std::vector<const JsonReader*> chain;
  for (const JsonReader* reader = this; reader && reader->parent_; reader = reader->parent_) chain.push_back(reader);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->isElement_) {
      path += "[" + std::to_string((*it)->index_) + "]";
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

void JsonReader::corruptedAt(std::string_view key, const std::string& description) const {
  std::string path = codingPath();
  if (!path.empty()) path.push_back('.');
  path.append(key);
  throw JsonDecodingError(Kind::dataCorrupted, std::move(path), description);
}

void JsonReader::mismatch(const char* expected) const {
  if (value_.is_null()) fail(JsonDecodingError::Kind::valueNotFound, std::string("Expected ") + expected + " but found null");
  fail(JsonDecodingError::Kind::typeMismatch, std::string("Expected ") + expected + " but found " + value_.type_name());
}

void JsonReader::requireObject() const {
  if (!value_.is_object()) mismatch("an object");
}

void JsonReader::requireArray() const {
  if (!value_.is_array()) mismatch("an array");
}

JsonReader JsonReader::member(std::string_view key) const {
  requireObject();
  const auto found = value_.find(key);
  if (found == value_.end()) fail(JsonDecodingError::Kind::keyNotFound, "No value for key \"" + std::string(key) + "\"");
  JsonReader child(*found, this, key);
  if (child.isNull()) child.fail(JsonDecodingError::Kind::valueNotFound, "Expected a value but found null");
  return child;
}

std::optional<JsonReader> JsonReader::optionalMember(std::string_view key) const {
  requireObject();
  const auto found = value_.find(key);
  if (found == value_.end() || found->is_null()) return std::nullopt;
  return JsonReader(*found, this, key);
}

std::string JsonReader::takeString() const {
  if (!value_.is_string()) mismatch("a string");
  return std::move(value_.get_ref<std::string&>());
}

bool JsonReader::boolean() const {
  if (!value_.is_boolean()) mismatch("a boolean");
  return value_.get<bool>();
}

std::int64_t JsonReader::integer() const {
  if (value_.is_number_integer() && !value_.is_number_unsigned()) return value_.get<std::int64_t>();
  if (value_.is_number_unsigned()) {
    const auto value = value_.get<std::uint64_t>();
    if (value <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(value);
  } else if (value_.is_number_float()) {
    const double value = value_.get<double>();
    // [-2^63, 2^63) holds exactly the doubles that convert to a 64-bit integer.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 && std::trunc(value) == value) {
      return static_cast<std::int64_t>(value);
    }
  } else {
    mismatch("an integer");
  }
  corrupted("Parsed JSON number <" + value_.dump() + "> does not fit in a 64-bit integer");
}

std::uint64_t JsonReader::unsignedInteger() const {
  if (value_.is_number_unsigned()) return value_.get<std::uint64_t>();
  if (value_.is_number_integer()) {
    const auto value = value_.get<std::int64_t>();
    if (value >= 0) return static_cast<std::uint64_t>(value);
  } else if (value_.is_number_float()) {
    const double value = value_.get<double>();
    if (value >= 0.0 && value < 18446744073709551616.0 && std::trunc(value) == value) {
      return static_cast<std::uint64_t>(value);
    }
  } else {
    mismatch("an integer");
  }
  corrupted("Parsed JSON number <" + value_.dump() + "> does not fit in an unsigned 64-bit integer");
}

double JsonReader::number() const {
  if (!value_.is_number()) mismatch("a number");
  return value_.get<double>();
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
  if (!value_.is_string()) mismatch("a Base64 string");
  auto decoded = Base64::decodeToString(value_.get_ref<const std::string&>());
  if (!decoded) corrupted("Encountered data that is not valid Base64");
  return std::move(*decoded);
}

std::vector<std::string> JsonReader::takeStrings() const {
  std::vector<std::string> texts;
  texts.reserve(elementCount());
  forEachElement([&](const JsonReader& element) { texts.push_back(element.takeString()); });
  return texts;
}

}  // namespace trovane
