// The main of the test programs that need a QApplication. Desktop tests run on an X server of
// their own (Xvfb, found through -displayfd so programs can run side by side); the others run on
// Qt's offscreen platform.

#include "tests/support/DesktopIndependentEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#ifdef TROVANE_TEST_ON_XVFB
pid_t xvfb = -1;

void stopXvfb() {
  if (xvfb > 0) {
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);
    xvfb = -1;
  }
}

// Starts Xvfb and points DISPLAY at it; false when it could not be started within 20 s.
bool startXvfb() {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return false;
  xvfb = ::fork();
  if (xvfb < 0) return false;
  if (xvfb == 0) {
    ::dup2(pipe[1], 3);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 2);
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1440x900x24", "-nolisten", "tcp", nullptr);
    ::_exit(127);
  }
  ::close(pipe[1]);
  std::string number;
  pollfd poller{pipe[0], POLLIN, 0};
  while (::poll(&poller, 1, 20000) == 1) {
    char c;
    if (::read(pipe[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number.push_back(c);
  }
  ::close(pipe[0]);
  if (number.empty()) {
    stopXvfb();
    return false;
  }
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Test discovery only lists the tests: it needs no display.
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::string(argv[i]) == "--gtest_list_tests";
  if (listing) return RUN_ALL_TESTS();
  // Neither the toolkit nor the code under test reaches the desktop session of the machine (its
  // bus, a bus started on demand, its theme, its input method); tests that need a bus start one.
  trovane::testing::useDesktopIndependentEnvironment();
#ifdef TROVANE_TEST_ON_XVFB
  if (!startXvfb()) {
    fprintf(stderr, "could not start Xvfb\n");
    return 1;
  }
  std::atexit(stopXvfb);
#else
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
  int result;
  {
    QApplication application(argc, argv);
    result = RUN_ALL_TESTS();
  }
#ifdef TROVANE_TEST_ON_XVFB
  stopXvfb();
#endif
  return result;
}
