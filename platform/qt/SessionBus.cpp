/*
 * Picks a session bus address from the environment and opens the connection on a detached thread,
 * so the caller does not wait for the bus. The result returns as a queued call on the application
 * object, where the owner's weak pointer decides whether it is delivered or the named connection
 * is dropped. The public entry point wraps the thread start and turns a failed start into the same
 * queued answer with no bus.
 */
#include "platform/qt/SessionBus.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <system_error>
#include <thread>

#include <sys/stat.h>

namespace trovane {

std::optional<std::string> SessionBus::address(const Environment& environment) {
  if (const auto address = environment.value("DBUS_SESSION_BUS_ADDRESS"); address && !address->empty()) {
    if (*address == noBusAddress) return std::nullopt;
    return address;
  }
  if (const auto runtime = environment.value("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
    const std::string socket = *runtime + "/bus";
    struct stat status {};
    // The path must be a socket: with XDG_RUNTIME_DIR=/run/user/1000, /run/user/1000/bus is tested
    // and gives unix:path=/run/user/1000/bus; a regular file there gives none.
    if (::stat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) return "unix:path=" + socket;
  }
  return std::nullopt;
}

QString SessionBus::uniqueConnectionName(const char* purpose) {
  static std::atomic<unsigned> counter{0};
  // The atomic increment gives each call its own number, from 1 up. Qt looks connections up by
  // name, so a reused name would return the existing connection.
  return QStringLiteral("trovane-%1-%2").arg(QString::fromLatin1(purpose)).arg(++counter);
}

void SessionBus::connect(const std::string& address, const QString& connectionName, std::weak_ptr<void> owner, Ready ready) {
  try {
    // Passes copies, not moves: the handler below still needs both when the thread cannot start.
    start(address, connectionName, owner, ready);
  } catch (const std::system_error&) {
    // No thread to connect on (a process or memory limit): the owner hears there is no bus.
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return;
    QMetaObject::invokeMethod(
        application, [owner = std::move(owner), ready = std::move(ready)] { if (owner.lock()) ready(std::nullopt); },
        Qt::QueuedConnection);
  }
}

void SessionBus::start(const std::string& address, const QString& connectionName, std::weak_ptr<void> owner, Ready ready) {
  std::thread([address, connectionName, owner = std::move(owner), ready = std::move(ready)]() mutable {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), connectionName);
    std::optional<QDBusConnection> result;
    if (bus.isConnected()) result = bus;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
      QDBusConnection::disconnectFromBus(connectionName);
      return;
    }
    // The owner is checked on the GUI thread, where it is also destroyed.
    QMetaObject::invokeMethod(
        application,
        [connectionName, owner = std::move(owner), ready = std::move(ready), result = std::move(result)] {
          if (owner.lock()) {
            ready(result);
          } else {
            QDBusConnection::disconnectFromBus(connectionName);
          }
        },
        Qt::QueuedConnection);
  }).detach();
}

}  // namespace trovane
