/*
 * Answers which application is in front by reading window properties from the X server anew at
 * each call; no result is cached. The active window comes from the root window first, and without
 * one there is no answer. Its class and its process name are then looked up independently, so
 * either can be missing from an answer that is still returned.
 */
#include "platform/x11/X11FrontmostApplication.h"

#include <unistd.h>

#include <climits>
#include <fstream>

namespace trovane {
namespace {

constexpr std::size_t maxTextBytes = 4096;

}  // namespace

std::optional<std::string> X11FrontmostApplication::identifier(const std::string& wmClass) {
  // Without a NUL, `end` is npos and the whole value is the instance. "xterm\0XTerm\0" gives end
  // 5, then "XTerm\0" cut to "XTerm".
  const std::size_t end = wmClass.find('\0');
  const std::string instance = wmClass.substr(0, end);
  std::string className;
  if (end != std::string::npos) {
    className = wmClass.substr(end + 1);
    if (const std::size_t classEnd = className.find('\0'); classEnd != std::string::npos) className.resize(classEnd);
  }
  if (!className.empty()) return className;
  if (!instance.empty()) return instance;
  return std::nullopt;
}

std::optional<FrontmostApplication> X11FrontmostApplication::frontmostApplication() {
  if (!connection_.isConnected()) return std::nullopt;
  const auto active =
      connection_.readProperty(connection_.root(), connection_.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 4);
  if (!active) return std::nullopt;
  const auto windows = active->items32();
  if (windows.empty() || windows.front() == XCB_WINDOW_NONE) return std::nullopt;
  const xcb_window_t window = windows.front();
  FrontmostApplication application;
  if (const auto wmClass = connection_.readProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, maxTextBytes)) {
    application.identifier = identifier(wmClass->bytes);
  }
  application.processName = processName(window);
  return application;
}

std::optional<std::string> X11FrontmostApplication::processName(xcb_window_t window) {
  const auto pid = connection_.readProperty(window, connection_.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 4);
  const auto machine = connection_.readProperty(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_ANY, maxTextBytes);
  if (!pid || pid->items32().empty() || !machine) return std::nullopt;
  // A process number means something only on the machine that runs the program.
  char host[HOST_NAME_MAX + 1] = {};
  // The last byte of the zeroed buffer is kept out of the call, so even a truncated name ends in a
  // NUL.
  if (::gethostname(host, sizeof host - 1) != 0) return std::nullopt;
  std::string machineName = machine->bytes;
  if (const std::size_t end = machineName.find('\0'); end != std::string::npos) machineName.resize(end);
  if (machineName != host) return std::nullopt;
  std::ifstream comm("/proc/" + std::to_string(pid->items32().front()) + "/comm");
  std::string name;
  // A process that has ended has no comm file, so the read fails and gives none. The kernel cuts
  // comm to 15 characters, so a long program name comes back shortened.
  if (!std::getline(comm, name) || name.empty()) return std::nullopt;
  return name;
}

}  // namespace trovane
