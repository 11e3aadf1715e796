#pragma once

#include "platform/Logger.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace trovane {

// Turns a log message into the text that may leave the process: public segments as they are,
// private ones as "<private>", hashed ones as "<private:" + 8 hex digits + ">". The hash is keyed
// (SipHash-2-4) with a key drawn once per redactor, so one run tells equal values apart while the
// log cannot be matched against a list of likely passwords.
class LogRedactor {
 public:
  using Key = std::array<std::uint64_t, 2>;

  explicit LogRedactor(Key key) : key_(key) {}
  // A redactor with a key from the kernel's random source.
  static LogRedactor withRandomKey();

  std::string text(const LogMessage& message) const;
  std::string hashedMask(std::string_view value) const;

  static constexpr std::string_view privateMask = "<private>";

 private:
  Key key_;
};

// SipHash-2-4 of `data` under a 128-bit key.
std::uint64_t sipHash24(const LogRedactor::Key& key, std::string_view data);

}  // namespace trovane
