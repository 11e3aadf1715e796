#pragma once

// Makes chosen file calls on one path fail with a chosen errno, to test what the program does
// when the system fails it (EMFILE, EIO, ...) rather than the file. It interposes open, read
// and fsync for the whole test program, so include it in ONE source file per test program.
// Calls on every other path, and every call while nothing is armed, go to the C library.
//
// A fortified build (_FORTIFY_SOURCE, as release builds and distributions compile) calls the
// checked forms instead (__open_2 when the flags are not a constant, __read_chk when the buffer's
// size is known), which the C library serves without going through open or read: those are
// interposed too. Each definition carries its symbol name explicitly, so that the headers'
// large-file renaming cannot turn two of them into one.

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

  // Fails an armed open of the path, else opens through `open` and keeps track of descriptors.
  template <typename Open>
  static int opened(const char* path, Open open) {
    auto& current = state();
    const bool onPath = current.armed && current.path == path;
    if (onPath && current.call == Call::open) {
      errno = current.error;
      return -1;
    }
    const int fd = open();
    if (fd >= 0 && current.armed) {
      if (onPath) {
        current.descriptors.insert(fd);
      } else {
        current.descriptors.erase(fd);  // a descriptor number used again for another file
      }
    }
    return fd;
  }

  // Whether `call` on `fd` is armed to fail; sets errno when it is.
  static bool fails(Call call, int fd) {
    auto& current = state();
    if (!current.armed || current.call != call || current.descriptors.count(fd) == 0) return false;
    errno = current.error;
    return true;
  }

  // The mode argument is there only when the flags create a file.
  static bool takesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }
};

}  // namespace trovane::testing

#define TROVANE_INTERPOSED_OPEN(function, symbol)                                                   \
  extern "C" int function(const char* path, int flags, ...) __asm__(symbol);                      \
  extern "C" int function(const char* path, int flags, ...) {                                     \
    using trovane::testing::FailingFileCalls;                                                     \
    mode_t mode = 0;                                                                              \
    if (FailingFileCalls::takesMode(flags)) {                                                     \
      va_list arguments;                                                                          \
      va_start(arguments, flags);                                                                 \
      mode = static_cast<mode_t>(va_arg(arguments, int));                                         \
      va_end(arguments);                                                                          \
    }                                                                                             \
    static const auto real = FailingFileCalls::next<int (*)(const char*, int, ...)>(symbol);       \
    return FailingFileCalls::opened(path, [&] { return real(path, flags, mode); });               \
  }

#define TROVANE_INTERPOSED_CHECKED_OPEN(function, symbol)                                           \
  extern "C" int function(const char* path, int flags) __asm__(symbol);                           \
  extern "C" int function(const char* path, int flags) {                                          \
    using trovane::testing::FailingFileCalls;                                                     \
    static const auto real = FailingFileCalls::next<int (*)(const char*, int)>(symbol);           \
    return FailingFileCalls::opened(path, [&] { return real(path, flags); });                     \
  }

TROVANE_INTERPOSED_OPEN(trovaneInterposedOpen, "open")
TROVANE_INTERPOSED_OPEN(trovaneInterposedOpen64, "open64")
TROVANE_INTERPOSED_CHECKED_OPEN(trovaneInterposedCheckedOpen, "__open_2")
TROVANE_INTERPOSED_CHECKED_OPEN(trovaneInterposedCheckedOpen64, "__open64_2")

#undef TROVANE_INTERPOSED_OPEN
#undef TROVANE_INTERPOSED_CHECKED_OPEN

extern "C" ssize_t trovaneInterposedRead(int fd, void* buffer, size_t size) __asm__("read");
extern "C" ssize_t trovaneInterposedRead(int fd, void* buffer, size_t size) {
  using trovane::testing::FailingFileCalls;
  if (FailingFileCalls::fails(FailingFileCalls::Call::read, fd)) return -1;
  static const auto real = FailingFileCalls::next<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, buffer, size);
}

// The checked read still checks: the C library's own form aborts on a size beyond the buffer.
extern "C" ssize_t trovaneInterposedCheckedRead(int fd, void* buffer, size_t size, size_t bufferSize)
    __asm__("__read_chk");
extern "C" ssize_t trovaneInterposedCheckedRead(int fd, void* buffer, size_t size, size_t bufferSize) {
  using trovane::testing::FailingFileCalls;
  if (FailingFileCalls::fails(FailingFileCalls::Call::read, fd)) return -1;
  static const auto real = FailingFileCalls::next<ssize_t (*)(int, void*, size_t, size_t)>("__read_chk");
  return real(fd, buffer, size, bufferSize);
}

extern "C" int trovaneInterposedFsync(int fd) __asm__("fsync");
extern "C" int trovaneInterposedFsync(int fd) {
  using trovane::testing::FailingFileCalls;
  if (FailingFileCalls::fails(FailingFileCalls::Call::fsync, fd)) return -1;
  static const auto real = FailingFileCalls::next<int (*)(int)>("fsync");
  return real(fd);
}
