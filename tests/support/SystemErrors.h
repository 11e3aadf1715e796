#pragma once

#include <functional>
#include <system_error>

namespace trovane::testing {

// The errno of the std::system_error that `action` throws; 0 when it throws none.
inline int errnoThrownBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::system_error& error) {
    return error.code().value();
  }
  return 0;
}

}  // namespace trovane::testing
