#pragma once

#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace trovane {

// Covers the toolkit's start on an X11 display that was just found reachable. The checking
// connection stays open until the toolkit is up, so that the server's going away can be told
// (its socket ends) from any other failure. A display that goes away before the toolkit is up
// ends the program as an unreachable display does: one line on standard error and `status`, with
// none of the toolkit's messages, none of the lines its libraries write to standard error
// themselves (Xlib's, before it ends the process) and no crash report. Any other fatal message or
// crash meanwhile keeps its messages and goes on to the crash handler installed before.
//
// One guard at a time; GUI thread only (the toolkit starts there).
class ToolkitStartGuard {
 public:
  // Connects to `display`; none when it cannot be reached.
  static std::unique_ptr<ToolkitStartGuard> connect(const std::string& display, std::string unreachableLine, int status);
  ~ToolkitStartGuard();

  ToolkitStartGuard(const ToolkitStartGuard&) = delete;
  ToolkitStartGuard& operator=(const ToolkitStartGuard&) = delete;

  // Right before the toolkit starts, after the crash handler: holds the toolkit's messages and
  // watches fatal messages and crash signals.
  void arm();
  // The toolkit is up: the held messages go out as they would have, the message handler and the
  // signal dispositions are what they were, and the checking connection is closed.
  void disarm();

  // Whether the server closed the checking connection, waiting up to `waitMilliseconds` for the
  // end of its socket to show. Async-signal-safe.
  bool serverWentAway(int waitMilliseconds) const;

 private:
  ToolkitStartGuard(xcb_connection_t* connection, std::string unreachableLine, int status);

  static void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);
  static void handleSignal(int signal, siginfo_t* info, void* context);
  // A library ends the process while armed (Xlib, at a connection that broke).
  static void endingWhileArmed();
  // Standard error back in its place, and what was written to it meanwhile written out there.
  // Async-signal-safe.
  void restoreStandardError() const;
  void releaseHeldStandardError() const;
  // Says the one line and ends the process with the status. Async-signal-safe.
  [[noreturn]] void endAsUnreachable() const;
  void releaseHeldMessages();

  xcb_connection_t* connection_;
  int descriptor_;
  std::string unreachableLine_;
  int status_;
  bool armed_ = false;
  // While armed: standard error as it was, and the read end of the pipe standing in for it.
  int savedStandardError_ = -1;
  int heldStandardError_ = -1;
  QtMessageHandler previousHandler_ = nullptr;
  struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString message;
  };
  std::vector<HeldMessage> held_;
};

}  // namespace trovane
