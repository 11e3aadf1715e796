#pragma once

#include "platform/PropertyList.h"

#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// The volatile argument domain: settings for this run only, kept in the process and never
// stored (the process entry puts the interface language under "AppleLanguages" there). Safe to
// use from any thread.
struct ArgumentDomain {
  static PropertyListDictionary values();
  static void setValues(PropertyListDictionary values);
  static std::optional<PropertyListValue> value(std::string_view key);
};

}  // namespace trovane
