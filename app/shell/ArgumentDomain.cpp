/*
 * Holds one process-wide dictionary behind one mutex; reads hand out copies made under the lock,
 * so no caller keeps a reference into the shared state.
 */
#include "app/shell/ArgumentDomain.h"

#include <mutex>

namespace trovane {
namespace {

std::mutex& domainLock() {
  static std::mutex lock;
  return lock;
}

// Call it only with domainLock() held; the static is built on first use.
PropertyListDictionary& domain() {
  static PropertyListDictionary values;
  return values;
}

}  // namespace

PropertyListDictionary ArgumentDomain::values() {
  const std::lock_guard lock(domainLock());
  return domain();
}

void ArgumentDomain::setValues(PropertyListDictionary values) {
  const std::lock_guard lock(domainLock());
  domain() = std::move(values);
}

std::optional<PropertyListValue> ArgumentDomain::value(std::string_view key) {
  const std::lock_guard lock(domainLock());
  const auto found = domain().find(key);
  if (found == domain().end()) return std::nullopt;
  return found->second;
}

}  // namespace trovane
