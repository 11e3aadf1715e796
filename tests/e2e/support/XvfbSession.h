#pragma once

#include "tests/e2e/support/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace trovane::e2e {

// An X server of the scenario's own (Xvfb on a free display number, found through -displayfd so
// scenarios run side by side), with openbox as its window manager. Stopped when destroyed.
class XvfbSession {
 public:
  struct Options {
    // Where the server's and the window manager's logs go (and the window manager's home).
    std::filesystem::path folder = {};
    int width = 1440;
    int height = 900;
    bool windowManager = true;
    // An XEmbed system tray (trayer) in the top right corner, up before the constructor returns.
    bool tray = false;
    // Extensions the server leaves out ("RECORD"), as some X servers do.
    std::vector<std::string> withoutExtensions = {};
  };

  // Throws std::runtime_error when the server or the window manager does not come up in time.
  explicit XvfbSession(Options options);
  ~XvfbSession();
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  // Kills the server at once, as a server that crashes or is killed goes, and waits until it has
  // gone; its clients lose their connections. The display number stays taken until the session
  // ends: a client still starting must find no server there, never another scenario's server that
  // took the number meanwhile.
  void kill();

  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }

 private:
  std::string display_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> windowManager_;
  std::unique_ptr<ChildProcess> tray_;
  // The socket kill() keeps bound to hold the display number; closed on destruction.
  int heldSocket_ = -1;
};

}  // namespace trovane::e2e
