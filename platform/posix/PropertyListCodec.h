#pragma once

#include "platform/PropertyList.h"

#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// Property lists as bytes. The binary form ("bplist00") is read and written here exactly,
// every value kind included (dates keep their full double, integers their full range); the
// XML form is read through libplist (its dates hold whole seconds; a document of more than
// 10,000 arrays and dictionaries is refused, as libplist cannot take any depth, one of more
// than 20,000 keys, as libplist takes time that grows with their square, and one of more than
// 25,000 values, as libplist takes well over a hundred bytes for each).
//
// Reading takes time and memory linear in the input: what it builds is bounded by a small
// multiple of the input's size (see decodeBinary), and no room is made for a count read from
// the bytes before that count is paid for. std::bad_alloc can still come from a system short
// of even that memory; callers treat it as a failure of the moment, not as a damaged input.
struct PropertyListCodec {
  // The binary form of a value.
  static std::string encodeBinary(const PropertyListValue& value);
  static std::string encodeBinary(const PropertyListDictionary& dictionary);
  // No value when the bytes are not a sound binary property list: a bad header, trailer,
  // offset or reference, a reference cycle, a kind this model does not hold (null, sets), a
  // dictionary key that is not a string, nesting deeper than 512, or values, text and data
  // shared over and over that would unfold to more than 8 times the input's size (plus 1 MiB).
  static std::optional<PropertyListValue> decodeBinary(std::string_view bytes);
  // Binary or XML, told apart by the binary header.
  static std::optional<PropertyListValue> decode(std::string_view bytes);
};

}  // namespace trovane
