#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// A 128-bit identifier. New ones are random (version 4); the text form is the canonical
// 8-4-4-4-12 grouping in upper case, and either case is read.
class Uuid {
 public:
  Uuid() = default;  // the nil identifier
  explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

  static Uuid random();
  static std::optional<Uuid> parse(std::string_view text);

  std::string uuidString() const;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  auto operator<=>(const Uuid&) const = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace trovane

template <>
struct std::hash<trovane::Uuid> {
  std::size_t operator()(const trovane::Uuid& uuid) const noexcept;
};
