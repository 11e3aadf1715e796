#include "tests/e2e/support/XvfbSession.h"

#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XDisplayConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace trovane::e2e {
namespace {

// The display number Xvfb writes to its -displayfd descriptor once it accepts connections.
std::string readDisplayNumber(int descriptor, std::chrono::milliseconds timeout) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd poller{descriptor, POLLIN, 0};
    if (::poll(&poller, 1, static_cast<int>(left.count())) != 1) return {};
    char c;
    if (::read(descriptor, &c, 1) != 1) return {};
    if (c == '\n') return number;
    number.push_back(c);
  }
}

}  // namespace

XvfbSession::XvfbSession(Options options) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
  std::vector<std::string> command{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  for (const std::string& extension : options.withoutExtensions) {
    command.push_back("-extension");
    command.push_back(extension);
  }
  try {
    server_ = std::make_unique<ChildProcess>(ChildProcess::Launch{
        std::move(command),
        {},
        "/dev/null",
        options.folder / "xvfb.log",
        pipe[1]});
  } catch (...) {
    ::close(pipe[0]);
    ::close(pipe[1]);
    throw;
  }
  ::close(pipe[1]);
  const std::string number = readDisplayNumber(pipe[0], programDeadline);
  ::close(pipe[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start: " + fileContent(options.folder / "xvfb.log"));
  display_ = ":" + number;
  if (!options.windowManager) return;

  const auto home = options.folder / "window-manager";
  std::filesystem::create_directories(home);
  // Openbox runs its start-up command once it has finished starting. Clients that connect while
  // it is still starting can lose their connection together with it (seen on a loaded machine:
  // both connections broke and the window it was asked to map never was), and it announces
  // itself on the root window well before that.
  const auto started = home / "started";
  windowManager_ = std::make_unique<ChildProcess>(ChildProcess::Launch{
      {"openbox", "--sm-disable", "--startup", "touch '" + started.string() + "'"},
      {{"DISPLAY", display_},
       {"HOME", home.string()},
       {"XDG_CONFIG_HOME", (home / "config").string()},
       {"XDG_CACHE_HOME", (home / "cache").string()},
       {"XDG_DATA_HOME", (home / "data").string()}},
      "/dev/null",
      options.folder / "openbox.log"});
  if (!waitUntil(programDeadline, [&] { return std::filesystem::exists(started); })) {
    throw std::runtime_error("openbox did not start: " + fileContent(options.folder / "openbox.log"));
  }
  // And it has announced itself on the root window (EWMH).
  const XDisplayConnection x(display_);
  if (!x.property(x.root(), x.atom("_NET_SUPPORTING_WM_CHECK"))) {
    throw std::runtime_error("openbox runs but manages no windows: " + fileContent(options.folder / "openbox.log"));
  }
  if (!options.tray) return;

  tray_ = std::make_unique<ChildProcess>(ChildProcess::Launch{
      {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24", "--SetDockType",
       "true", "--SetPartialStrut", "true"},
      {{"DISPLAY", display_}, {"HOME", home.string()}},
      "/dev/null",
      options.folder / "trayer.log"});
  // A tray announces itself by owning the manager selection of the screen.
  const xcb_atom_t selection = x.atom("_NET_SYSTEM_TRAY_S0");
  const auto hasOwner = [&] {
    auto* reply = xcb_get_selection_owner_reply(x.connection(), xcb_get_selection_owner(x.connection(), selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
  };
  if (!waitUntil(programDeadline, hasOwner)) {
    throw std::runtime_error("trayer did not start: " + fileContent(options.folder / "trayer.log"));
  }
}

void XvfbSession::kill() {
  using namespace std::chrono_literals;
  server_->signal(SIGKILL);
  server_->waitForExit(5s);
  // A server started with -displayfd takes the first number whose abstract socket it can bind:
  // bound here (never listened on), the number stays taken and a client still finds no server.
  heldSocket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (heldSocket_ < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X" + display_.substr(1);
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(heldSocket_, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    ::close(heldSocket_);
    heldSocket_ = -1;
  }
}

XvfbSession::~XvfbSession() {
  using namespace std::chrono_literals;
  if (tray_) tray_->stop(5s);
  if (windowManager_) windowManager_->stop(5s);
  if (server_) server_->stop(5s);
  if (heldSocket_ >= 0) ::close(heldSocket_);
}

}  // namespace trovane::e2e
