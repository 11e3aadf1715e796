#include "app/shell/QuitWatchdog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <thread>

namespace trovane {
namespace {

int armEnds[2] = {-1, -1};

void watch(QuitBarrier* barrier) {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t count = ::read(armEnds[0], &byte, 1);
    if (count == 1) break;
    if (count < 0 && errno == EINTR) continue;
    return;
  }
  barrier->begin(QuitBarrier::Clock::now());
  std::this_thread::sleep_until(barrier->deadline(QuitBarrier::endShare));
  // Whatever still runs is left; nothing is freed or joined on the way out.
  constexpr std::string_view said = "Trovane: quitting reached its bound; ending now\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, said.data(), said.size());
  ::_exit(0);
}

}  // namespace

void QuitWatchdog::start(QuitBarrier& barrier) {
  if (armEnds[0] >= 0) return;
  if (::pipe2(armEnds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
  // The write end never blocks: a full pipe already holds the request.
  ::fcntl(armEnds[1], F_SETFL, O_NONBLOCK);
  std::thread(watch, &barrier).detach();
}

void QuitWatchdog::arm() {
  if (armEnds[1] < 0) return;
  const int savedErrno = errno;
  const unsigned char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(armEnds[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace trovane
