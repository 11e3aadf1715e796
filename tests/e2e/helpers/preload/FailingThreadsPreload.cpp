// Preloaded into the program by scenarios (LD_PRELOAD) to play a system out of threads: while the
// file named by TROVANE_TEST_FAIL_THREADS_GATE exists, every pthread_create fails with EAGAIN (as
// at a process or memory limit); otherwise threads start as ever. Built without sanitizers: it
// must not pull a second runtime into the program.

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

bool threadsFail() {
  const char* gate = std::getenv("TROVANE_TEST_FAIL_THREADS_GATE");
  return gate != nullptr && *gate != '\0' && access(gate, F_OK) == 0;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
  static Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (threadsFail()) return EAGAIN;
  return real(thread, attributes, start, argument);
}
