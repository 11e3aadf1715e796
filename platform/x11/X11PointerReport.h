#pragma once

#include "platform/GlobalPointerSource.h"

#include <cstdint>
#include <functional>

namespace trovane {

// One left-button event as an X11 watcher sees it: root position in physical pixels and the
// server's modifier state.
struct X11PointerReport {
  GlobalPointerEvent::Kind kind = GlobalPointerEvent::Kind::leftMouseDown;
  std::int16_t rootX = 0;
  std::int16_t rootY = 0;
  std::uint16_t state = 0;
};

using X11PointerReportHandler = std::function<void(const X11PointerReport& report)>;

}  // namespace trovane
