#pragma once

// Other X clients for the clipboard tests: xclip, and our clipboard owner helper program. Every
// wait keeps this program's event loop running, so it can answer their requests while they run.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>

namespace trovane::x11clients {

inline constexpr int deadlineMilliseconds = 15000;

inline QByteArray qBytes(std::string_view bytes) { return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// A client program that runs until it loses the clipboard or is stopped.
class Client {
 public:
  Client(const QString& program, const QStringList& arguments) {
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }
  ~Client() { stop(); }

  void start(const QByteArray& input = {}) {
    process_.start();
    ASSERT_TRUE(process_.waitForStarted(deadlineMilliseconds)) << process_.program().toStdString();
    if (!input.isNull()) {
      process_.write(input);
      process_.closeWriteChannel();
    }
  }
  // Waits for the line the helper prints once it owns the clipboard.
  void waitUntilReady() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, deadlineMilliseconds));
    ASSERT_EQ(process_.readLine().trimmed(), "ready") << "exit code " << process_.exitCode();
  }
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, deadlineMilliseconds)) process_.kill();
  }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

inline QString helper(const char* name) { return QStringLiteral(TROVANE_BINARY_DIR "/bin/") + QString::fromLatin1(name); }

// The clipboard owner helper, started and owning the clipboard. Arguments as the helper takes them.
inline std::unique_ptr<Client> clipboardOwner(const QStringList& arguments) {
  auto owner = std::make_unique<Client>(helper("trovane-test-clipboard-owner"), arguments);
  owner->start();
  owner->waitUntilReady();
  return owner;
}

// xclip owning the clipboard with one target, in the foreground so the test can stop it.
inline std::unique_ptr<Client> xclipCopy(const QString& target, const QByteArray& data) {
  auto client = std::make_unique<Client>("xclip", QStringList{"-quiet", "-selection", "clipboard", "-t", target, "-i"});
  // In the foreground, xclip narrates every request it serves.
  client->process().setProcessChannelMode(QProcess::SeparateChannels);
  client->process().setStandardErrorFile(QProcess::nullDevice());
  client->start(data);
  return client;
}

// What xclip reads from the clipboard for one target; fails the test when xclip does not finish.
inline QByteArray xclipPaste(const QString& target) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start("xclip", {"-o", "-selection", "clipboard", "-t", target});
  EXPECT_TRUE(process.waitForStarted(deadlineMilliseconds));
  const bool finished = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, deadlineMilliseconds);
  EXPECT_TRUE(finished) << "xclip -o -t " << target.toStdString();
  if (!finished) process.kill();
  return process.readAllStandardOutput();
}

}  // namespace trovane::x11clients
