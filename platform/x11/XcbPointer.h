#pragma once

#include <cstdlib>
#include <memory>

namespace trovane {

struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
// A reply (or event) that xcb allocated; freed with free().
template <typename T>
using XcbPointer = std::unique_ptr<T, FreeDeleter>;

}  // namespace trovane
