/*
 * Looks up this process's environment variables, telling an unset one from an empty one.
 */
#include "platform/posix/ProcessEnvironment.h"

#include <cstdlib>

namespace trovane {

std::optional<std::string> ProcessEnvironment::value(std::string_view name) const {
  // getenv needs a NUL-terminated string, which a string_view need not be.
  const char* found = std::getenv(std::string(name).c_str());
  if (found == nullptr) return std::nullopt;
  return std::string(found);
}

const ProcessEnvironment& ProcessEnvironment::shared() {
  static const ProcessEnvironment environment;
  return environment;
}

}  // namespace trovane
