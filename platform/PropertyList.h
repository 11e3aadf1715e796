#pragma once

#include "foundation/Date.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace trovane {

struct PropertyListValue;

// Raw bytes (a property list's data kind), kept apart from text.
struct PropertyListData {
  std::vector<std::uint8_t> bytes;
  bool operator==(const PropertyListData&) const = default;
};

// A keyed-archive object reference (the UID kind).
struct PropertyListUid {
  std::uint64_t value = 0;
  bool operator==(const PropertyListUid&) const = default;
};

using PropertyListArray = std::vector<PropertyListValue>;
using PropertyListDictionary = std::map<std::string, PropertyListValue, std::less<>>;

// One value of any property-list kind. Integers are signed 64-bit; an unsigned integer above
// the signed range keeps its own alternative so that it is written back as it was read.
struct PropertyListValue {
  using Storage = std::variant<bool, std::int64_t, std::uint64_t, double, std::string, PropertyListData, Date,
                               PropertyListUid, PropertyListArray, PropertyListDictionary>;
  Storage storage;

  PropertyListValue() : storage(false) {}
  PropertyListValue(bool value) : storage(value) {}
  PropertyListValue(int value) : storage(std::int64_t{value}) {}
  PropertyListValue(std::int64_t value) : storage(value) {}
  PropertyListValue(std::uint64_t value) : storage(std::uint64_t{0}) {
    if (value <= static_cast<std::uint64_t>(INT64_MAX)) {
      storage = static_cast<std::int64_t>(value);
    } else {
      storage = value;
    }
  }
  PropertyListValue(double value) : storage(value) {}
  PropertyListValue(std::string value) : storage(std::move(value)) {}
  PropertyListValue(const char* value) : storage(std::string(value)) {}
  PropertyListValue(PropertyListData value) : storage(std::move(value)) {}
  PropertyListValue(Date value) : storage(value) {}
  PropertyListValue(PropertyListUid value) : storage(value) {}
  PropertyListValue(PropertyListArray value) : storage(std::move(value)) {}
  PropertyListValue(PropertyListDictionary value) : storage(std::move(value)) {}

  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(storage);
  }
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&storage);
  }

  bool operator==(const PropertyListValue&) const = default;
};

}  // namespace trovane
