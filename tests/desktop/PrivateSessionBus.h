#pragma once

// A D-Bus session bus of the test's own (dbus-daemon), and services on it answered by lambdas.

#include "tests/support/PrivateBusConfiguration.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trovane::testing {

// No service on it starts on demand: a test that needs "no portal" or "no file manager" gets
// none, whatever the machine has installed.
class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "trovane-bus-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    const std::string configuration = (folder_ / "bus.conf").string();
    std::ofstream(configuration) << privateBusConfiguration(folder_);
    const std::string configurationArgument = "--config-file=" + configuration;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    daemon_ = ::fork();
    if (daemon_ == 0) {
      ::dup2(ends[1], 3);
      ::execlp("dbus-daemon", "dbus-daemon", configurationArgument.c_str(), "--nofork", "--nopidfile",
               "--print-address=3", nullptr);
      ::_exit(127);
    }
    ::close(ends[1]);
    std::string line;
    pollfd poller{ends[0], POLLIN, 0};
    while (::poll(&poller, 1, 10000) == 1) {
      char c;
      if (::read(ends[0], &c, 1) != 1 || c == '\n') break;
      line.push_back(c);
    }
    ::close(ends[0]);
    if (!line.empty()) address_ = line;
  }
  ~PrivateSessionBus() {
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // The bus's address; none when dbus-daemon could not be started.
  const std::optional<std::string>& address() const { return address_; }

 private:
  std::filesystem::path folder_;
  pid_t daemon_ = -1;
  std::optional<std::string> address_;
};

// One object of a service on a bus; each method call goes to `handle`, which answers (or not).
class ServiceObject final : public QDBusVirtualObject {
 public:
  using Handler = std::function<void(const QDBusMessage& call, const QDBusConnection& bus)>;

  ServiceObject(const std::string& address, const QString& service, const QString& path, Handler handle)
      : handle_(std::move(handle)),
        path_(path),
        connectionName_(QStringLiteral("trovane-test-service-%1").arg(++counter())),
        bus_(QDBusConnection::connectToBus(QString::fromStdString(address), connectionName_)) {
    registered_ = bus_.isConnected() && bus_.registerVirtualObject(path, this, QDBusConnection::SingleNode) &&
                  bus_.registerService(service);
  }
  ~ServiceObject() override {
    bus_.unregisterObject(path_);
    QDBusConnection::disconnectFromBus(connectionName_);
  }

  bool registered() const { return registered_; }
  QDBusConnection& bus() { return bus_; }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    handle_(message, connection);
    return true;
  }

 private:
  static int& counter() {
    static int value = 0;
    return value;
  }

  Handler handle_;
  QString path_;
  QString connectionName_;
  QDBusConnection bus_;
  bool registered_ = false;
};

}  // namespace trovane::testing
