#pragma once

// Makes chosen file calls on one path fail with a chosen errno, to test what the program does
// when the system fails it (EMFILE, EIO, ...) rather than the file. It interposes open, read
// and fsync for the whole test program, so include it in ONE source file per test program.
// Calls on every other path, and every call while nothing is armed, go to the C library.

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <utility>

namespace trovane::testing {

class FailingFileCalls {
 public:
  enum class Call { open, read, fsync };

  // Until the object is gone, `call` on `path` (read and fsync: on a descriptor opened from
  // exactly that path text) fails with `error`.
  FailingFileCalls(Call call, std::string path, int error) {
    state().armed = true;
    state().call = call;
    state().path = std::move(path);
    state().error = error;
    state().descriptors.clear();
  }
  ~FailingFileCalls() {
    state().armed = false;
    state().descriptors.clear();
  }
  FailingFileCalls(const FailingFileCalls&) = delete;
  FailingFileCalls& operator=(const FailingFileCalls&) = delete;

  struct State {
    bool armed = false;
    Call call = Call::open;
    std::string path;
    int error = 0;
    std::set<int> descriptors;  // opened from the armed path
  };
  static State& state() {
    static State instance;
    return instance;
  }

  template <typename Function>
  static Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
  }
};

}  // namespace trovane::testing

extern "C" int open(const char* path, int flags, ...) {
  using trovane::testing::FailingFileCalls;
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  auto& state = FailingFileCalls::state();
  const bool onPath = state.armed && state.path == path;
  if (onPath && state.call == FailingFileCalls::Call::open) {
    errno = state.error;
    return -1;
  }
  static const auto real = FailingFileCalls::next<int (*)(const char*, int, ...)>("open");
  const int fd = real(path, flags, mode);
  if (fd >= 0 && state.armed) {
    if (onPath) {
      state.descriptors.insert(fd);
    } else {
      state.descriptors.erase(fd);  // a descriptor number used again for another file
    }
  }
  return fd;
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  using trovane::testing::FailingFileCalls;
  auto& state = FailingFileCalls::state();
  if (state.armed && state.call == FailingFileCalls::Call::read && state.descriptors.count(fd) != 0) {
    errno = state.error;
    return -1;
  }
  static const auto real = FailingFileCalls::next<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, buffer, size);
}

extern "C" int fsync(int fd) {
  using trovane::testing::FailingFileCalls;
  auto& state = FailingFileCalls::state();
  if (state.armed && state.call == FailingFileCalls::Call::fsync && state.descriptors.count(fd) != 0) {
    errno = state.error;
    return -1;
  }
  static const auto real = FailingFileCalls::next<int (*)(int)>("fsync");
  return real(fd);
}
