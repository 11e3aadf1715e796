#pragma once

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11PointerReport.h"

#include <QObject>

#include <string>

class QSocketNotifier;

namespace trovane {

// The fallback watcher: the RECORD extension copies every button and motion event the server
// processes, with its root position and modifier state. The context is made on the shared
// connection; its data streams in on a second connection of our own, read on the GUI thread.
// GUI thread only; the connection must outlive it.
class X11RecordPointerWatcher final : public QObject {
 public:
  // `display` names the server for the data connection (DISPLAY when empty).
  X11RecordPointerWatcher(X11Connection& connection, std::string display);
  ~X11RecordPointerWatcher() override;

  static bool isAvailable(X11Connection& connection);

  // Creates and enables the context; false (and nothing left on the server) when it cannot.
  bool start(X11PointerReportHandler handler);
  // Disables and frees the context and closes the data connection; harmless when not running.
  void stop();
  bool isRunning() const { return data_ != nullptr; }

 private:
  void readData();
  void handleEvent(const std::uint8_t* wire, bool swapped);

  X11Connection& connection_;
  std::string display_;
  X11PointerReportHandler handler_;
  xcb_connection_t* data_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
  std::uint32_t context_ = 0;
  unsigned int enableSequence_ = 0;
  bool leftDown_ = false;
};

}  // namespace trovane
