// Preloaded into the program by scenarios and benchmarks (LD_PRELOAD) to play a slow home folder:
// every open, stat, lstat, statx, access, extended-attribute call and folder watch of a path under
// TROVANE_TEST_SLOW_PATHS first waits
// TROVANE_TEST_SLOW_DELAY_MS milliseconds, and, while the file named by TROVANE_TEST_SLOW_GATE
// does not exist, waits for it to appear (for at most two minutes). Other paths pass straight on.
// With TROVANE_TEST_MAIN_THREAD_LOG naming a file, every such call made by the program's main
// thread (its GUI thread) is first appended to that file as one line, the path: a scenario that
// finds the file empty knows the GUI thread never looked at the slow folder. With
// TROVANE_TEST_SLOW_CALL_LOG naming a file, every such call of any thread is appended to it the same
// way, before it waits.
// Built without sanitizers: it must not pull a second runtime into the program.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void pauseMilliseconds(long milliseconds) {
  timespec remaining{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
  while (nanosleep(&remaining, &remaining) != 0) {
  }
}

// Appends the path as one line to the file named by the variable, with system calls of its own so
// that nothing of ours is called again; the whole line in one write with O_APPEND.
void record(const char* variable, const char* path) {
  const char* log = std::getenv(variable);
  if (!log || !*log) return;
  const int descriptor = static_cast<int>(syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (descriptor < 0) return;
  char line[4096];
  const std::size_t length = std::min(std::strlen(path), sizeof line - 1);
  std::memcpy(line, path, length);
  line[length] = '\n';
  (void)syscall(SYS_write, descriptor, line, length + 1);
  (void)syscall(SYS_close, descriptor);
}

void slowDown(const char* path) {
  const char* prefix = std::getenv("TROVANE_TEST_SLOW_PATHS");
  if (!path || !prefix || !*prefix || std::strncmp(path, prefix, std::strlen(prefix)) != 0) return;
  // Before any wait: a call held by the gate is on record while it is held.
  record("TROVANE_TEST_SLOW_CALL_LOG", path);
  if (syscall(SYS_gettid) == getpid()) record("TROVANE_TEST_MAIN_THREAD_LOG", path);
  if (const char* delay = std::getenv("TROVANE_TEST_SLOW_DELAY_MS")) pauseMilliseconds(std::atol(delay));
  const char* gate = std::getenv("TROVANE_TEST_SLOW_GATE");
  if (!gate || !*gate) return;
  static int (*realAccess)(const char*, int) = reinterpret_cast<int (*)(const char*, int)>(dlsym(RTLD_NEXT, "access"));
  for (int waited = 0; waited < 120'000 && realAccess(gate, F_OK) != 0; waited += 10) pauseMilliseconds(10);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t modeArgument(int flags, va_list arguments) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  slowDown(path);
  static auto real = next<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  slowDown(path);
  static auto real = next<int (*)(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}

int stat(const char* path, struct stat* status) {
  slowDown(path);
  static auto real = next<int (*)(const char*, struct stat*)>("stat");
  return real(path, status);
}

int lstat(const char* path, struct stat* status) {
  slowDown(path);
  static auto real = next<int (*)(const char*, struct stat*)>("lstat");
  return real(path, status);
}

int statx(int directory, const char* path, int flags, unsigned mask, struct statx* status) {
  slowDown(path);
  static auto real = next<int (*)(int, const char*, int, unsigned, struct statx*)>("statx");
  return real(directory, path, flags, mask, status);
}

// A hung folder holds every call on it, not only looks: the calls that create, write over and
// remove files (a state file's temporary file, its rename over the old file) wait the same way,
// for the path they work on (either path of a rename).

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  slowDown(path);
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  return real(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeArgument(flags, arguments);
  va_end(arguments);
  slowDown(path);
  static auto real = next<int (*)(int, const char*, int, ...)>("openat64");
  return real(directory, path, flags, mode);
}

int mkstemp(char* pattern) {
  slowDown(pattern);
  static auto real = next<int (*)(char*)>("mkstemp");
  return real(pattern);
}

int mkostemp(char* pattern, int flags) {
  slowDown(pattern);
  static auto real = next<int (*)(char*, int)>("mkostemp");
  return real(pattern, flags);
}

int rename(const char* from, const char* to) {
  slowDown(from);
  slowDown(to);
  static auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  slowDown(from);
  slowDown(to);
  static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  return real(fromDirectory, from, toDirectory, to);
}

int unlink(const char* path) {
  slowDown(path);
  static auto real = next<int (*)(const char*)>("unlink");
  return real(path);
}

int mkdir(const char* path, mode_t mode) {
  slowDown(path);
  static auto real = next<int (*)(const char*, mode_t)>("mkdir");
  return real(path, mode);
}

// Listing a folder (std::filesystem's directory iterator, QDir).
DIR* opendir(const char* path) {
  slowDown(path);
  static auto real = next<DIR* (*)(const char*)>("opendir");
  return real(path);
}

int access(const char* path, int mode) {
  slowDown(path);
  static auto real = next<int (*)(const char*, int)>("access");
  return real(path, mode);
}

// A file's colour tags live in its extended attributes.
ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
  slowDown(path);
  static auto real = next<ssize_t (*)(const char*, const char*, void*, size_t)>("getxattr");
  return real(path, name, value, size);
}

int setxattr(const char* path, const char* name, const void* value, size_t size, int flags) {
  slowDown(path);
  static auto real = next<int (*)(const char*, const char*, const void*, size_t, int)>("setxattr");
  return real(path, name, value, size, flags);
}

int removexattr(const char* path, const char* name) {
  slowDown(path);
  static auto real = next<int (*)(const char*, const char*)>("removexattr");
  return real(path, name);
}

// Watching a folder looks it up.
int inotify_add_watch(int descriptor, const char* path, uint32_t mask) {
  slowDown(path);
  static auto real = next<int (*)(int, const char*, uint32_t)>("inotify_add_watch");
  return real(descriptor, path, mask);
}

}  // extern "C"
