#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// The process environment: variables by name.
class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value; no value when it is not set (an empty value is a value).
  virtual std::optional<std::string> value(std::string_view name) const = 0;
};

}  // namespace trovane
