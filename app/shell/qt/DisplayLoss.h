#pragma once

#include <QString>

#include <xcb/xcb.h>

#include <string>

namespace trovane {

// The one line the user reads when the X server goes away under the program. The toolkit notes
// a broken connection in a message of its own and ends the process, and Xlib's handler, which it
// calls on the way, adds two lines more; the program says its own line instead, before either.
struct DisplayLoss {
  // Whether `message` is the toolkit's note that its X11 connection broke, after which it ends
  // the process.
  static bool isBrokenConnection(const QString& message);

  // From now on, for the rest of the process, the toolkit's note of a broken connection is
  // replaced by `line` on standard error and the process ends with `status` at once; so is any
  // message the toolkit gives once `connection` (its own, when given) has failed, as it notes
  // what it could not send before it notices the loss. Every other message goes to the handler
  // installed before. GUI thread; once, after the toolkit is up.
  static void sayInstead(std::string line, int status, xcb_connection_t* connection = nullptr);

  // Writes `line` to standard error and ends the process with `status`, whatever thread calls.
  // Async-signal-safe.
  [[noreturn]] static void end(const std::string& line, int status);
};

}  // namespace trovane
