#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>

#include <cstdint>

namespace trovane {

// Remembers the time stamp of the last XdndDrop that reached one of the toolkit's windows. A drop
// target asks the source for the drop's data with that time, and some sources (Qt's) answer only
// a request that carries it; the toolkit keeps it to itself. Installed on the application for as
// long as it lives.
class X11XdndDropStamp final : public QAbstractNativeEventFilter {
 public:
  // `xdndDrop` is the XdndDrop atom (atoms are the same on every connection to a server).
  explicit X11XdndDropStamp(xcb_atom_t xdndDrop);

  // The time of the last drop; XCB_CURRENT_TIME before the first or when the source sent none.
  std::uint32_t lastDropTime() const { return lastDropTime_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  xcb_atom_t xdndDrop_;
  std::uint32_t lastDropTime_ = XCB_CURRENT_TIME;
};

}  // namespace trovane
