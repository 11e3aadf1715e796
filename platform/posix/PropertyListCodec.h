#pragma once

#include "platform/PropertyList.h"

#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// Property lists as bytes. The binary form ("bplist00") is read and written here exactly,
// every value kind included (dates keep their full double, integers their full range); the
// XML form is read through libplist (its dates hold whole seconds, and a document of more
// than 10,000 arrays and dictionaries is refused, as libplist cannot take any depth).
struct PropertyListCodec {
  // The binary form of a value.
  static std::string encodeBinary(const PropertyListValue& value);
  static std::string encodeBinary(const PropertyListDictionary& dictionary);
  // No value when the bytes are not a sound binary property list: a bad header, trailer,
  // offset or reference, a reference cycle, a kind this model does not hold (null, sets), a
  // dictionary key that is not a string, more values than the bytes could hold as a tree, or
  // text and data shared over and over that would unfold to many times the file's size.
  static std::optional<PropertyListValue> decodeBinary(std::string_view bytes);
  // Binary or XML, told apart by the binary header.
  static std::optional<PropertyListValue> decode(std::string_view bytes);
};

}  // namespace trovane
