#pragma once

#include <compare>

namespace trovane {

// A moment, stored as seconds since 2001-01-01 00:00:00 UTC (fractional): the form every
// stored date takes.
struct Date {
  // Seconds from 1970-01-01 to 2001-01-01.
  static constexpr double unixEpochOffset = 978307200.0;

  double secondsSinceReferenceDate = 0.0;

  static Date now();
  static Date fromUnixSeconds(double unixSeconds) { return Date{unixSeconds - unixEpochOffset}; }
  double unixSeconds() const { return secondsSinceReferenceDate + unixEpochOffset; }
  Date addingSeconds(double seconds) const { return Date{secondsSinceReferenceDate + seconds}; }
  double secondsSince(Date other) const { return secondsSinceReferenceDate - other.secondsSinceReferenceDate; }

  auto operator<=>(const Date&) const = default;
};

}  // namespace trovane
