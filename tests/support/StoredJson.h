#pragma once

#include "core/model/JsonCoding.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace trovane::testing {

// The stored JSON text of a value that writes itself with a JsonWriter.
template <typename Value>
std::string storedJson(const Value& value) {
  std::string out;
  JsonWriter writer(out);
  value.write(writer);
  return out;
}

// The value read back from stored JSON text; throws JsonDecodingError as reading does.
template <typename Value>
Value readStoredJson(std::string_view json) {
  auto parsed = JsonReader::parse(json);
  return Value::read(JsonReader(parsed));
}

// The error that reading the text raises; none when it reads.
template <typename Value>
std::optional<JsonDecodingError> decodingErrorOf(std::string_view json) {
  try {
    (void)readStoredJson<Value>(json);
  } catch (const JsonDecodingError& error) {
    return error;
  }
  return std::nullopt;
}

// Stored text that must not read, with the kind of error it gives and the coding path it names.
struct DecodingFailure {
  const char* json;
  JsonDecodingError::Kind kind;
  const char* codingPath;
};

// Expects each text to fail to read as a Value with its own error.
template <typename Value>
void expectDecodingErrors(std::initializer_list<DecodingFailure> failures) {
  for (const auto& failure : failures) {
    const auto error = decodingErrorOf<Value>(failure.json);
    if (!error) {
      ADD_FAILURE() << "read without error: " << failure.json;
      continue;
    }
    EXPECT_EQ(error->kind(), failure.kind) << failure.json << " -> " << error->what();
    EXPECT_EQ(error->codingPath(), failure.codingPath) << failure.json << " -> " << error->what();
  }
}

}  // namespace trovane::testing
