#pragma once

#include "platform/TrayAvailability.h"

namespace trovane {

// A desktop whose trays the test sets.
class FakeTrayAvailability final : public TrayAvailability {
 public:
  bool xembedTrayManager = false;
  bool statusNotifierWatcher = false;

  bool hasXEmbedTrayManager() override { return xembedTrayManager; }
  bool hasStatusNotifierWatcher() override { return statusNotifierWatcher; }
};

}  // namespace trovane
