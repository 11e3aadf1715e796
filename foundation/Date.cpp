/*
 * Reads the system clock as fractional seconds since 1970 and lets fromUnixSeconds shift them to
 * the 2001 reference date.
 */
#include "foundation/Date.h"

#include <chrono>

namespace trovane {

Date Date::now() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return fromUnixSeconds(std::chrono::duration<double>(sinceEpoch).count());
}

}  // namespace trovane
