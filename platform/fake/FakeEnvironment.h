/*
 * Looks variables up in a map filled at construction or through `set`, without touching the
 * process environment.
 */
#pragma once

#include "platform/Environment.h"

#include <map>

namespace trovane {

class FakeEnvironment final : public Environment {
 public:
  FakeEnvironment() = default;
  explicit FakeEnvironment(std::map<std::string, std::string, std::less<>> variables) : variables_(std::move(variables)) {}

  std::optional<std::string> value(std::string_view name) const override {
    const auto found = variables_.find(name);
    // An unset name gives nullopt, whereas a variable set to an empty string gives that empty
    // string.
    if (found == variables_.end()) return std::nullopt;
    return found->second;
  }
  void set(const std::string& name, const std::string& value) { variables_[name] = value; }

 private:
  std::map<std::string, std::string, std::less<>> variables_;
};

}  // namespace trovane
