#pragma once

#include "app/capture/GlobalDragMonitorStartResult.h"

namespace trovane {

// How the application delegate holds its drag monitor.
class GlobalDragMonitoring {
 public:
  virtual ~GlobalDragMonitoring() = default;
  virtual GlobalDragMonitorStartResult start(bool requestPermission) = 0;
  virtual void stop() = 0;
};

}  // namespace trovane
