#include "app/shell/qt/DisplayLoss.h"

#include <unistd.h>

#include <atomic>

namespace trovane {

namespace {

QtMessageHandler previousHandler = nullptr;
// Set once, before the handler is installed; never freed, as the handler may run until the end.
const std::string* lostLine = nullptr;
int lostStatus = 1;
xcb_connection_t* toolkitConnection = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const bool broken = DisplayLoss::isBrokenConnection(message) ||
                      (toolkitConnection != nullptr && xcb_connection_has_error(toolkitConnection) != 0);
  if (lostLine != nullptr && broken) DisplayLoss::end(*lostLine, lostStatus);
  if (previousHandler != nullptr) previousHandler(type, context, message);
}

}  // namespace

bool DisplayLoss::isBrokenConnection(const QString& message) {
  // Both of the xcb plug-in's notes: from its event reader, and from the Xlib I/O error handler
  // it installs, which then hands over to Xlib's own.
  return message.startsWith(QLatin1String("The X11 connection broke"));
}

void DisplayLoss::sayInstead(std::string line, int status, xcb_connection_t* connection) {
  if (lostLine != nullptr) return;
  lostLine = new std::string(std::move(line));
  lostStatus = status;
  toolkitConnection = connection;
  previousHandler = qInstallMessageHandler(handleMessage);
}

void DisplayLoss::end(const std::string& line, int status) {
  // Two threads noticing the loss together say it once: the second waits for the end.
  static std::atomic_flag said;
  if (said.test_and_set()) {
    for (;;) ::pause();
  }
  const char* text = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, left);
    if (written <= 0) break;
    text += written;
    left -= std::size_t(written);
  }
  ::_exit(status);
}

}  // namespace trovane
