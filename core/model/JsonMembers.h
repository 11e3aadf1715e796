#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace trovane {

// Small helpers for reading stored JSON objects of either nlohmann flavour. Every failure is a
// nlohmann::json::exception, so a reader catches one family for a document that does not decode.
struct JsonMembers {
  template <typename Json>
  [[noreturn]] static void failType(const std::string& message, const Json& at) {
    throw nlohmann::json::type_error::create(302, message, &at);
  }

  template <typename Json>
  [[noreturn]] static void failMissing(const char* key, const Json& object) {
    throw nlohmann::json::out_of_range::create(403, std::string("key '") + key + "' not found", &object);
  }

  template <typename Json>
  static const Json& requireObject(const Json& value, const char* what) {
    if (!value.is_object()) failType(std::string(what) + " must be an object", value);
    return value;
  }

  // The member's value; null when it is missing or null (an optional member that is absent).
  template <typename Json>
  static const Json* optional(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
  }

  template <typename Json>
  static const Json& required(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) failMissing(key, object);
    return *found;
  }
};

}  // namespace trovane
