#pragma once

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XvfbSession.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovane::e2e {

// The program's drag monitor (the global-input-monitor helper, with the arguments given) and a
// window of the xcb drag source helper at 300,300 (400 by 200), on a server of their own, ready
// for XTest to drag and shake. The monitor's output is folder/"monitor.out", the source's
// folder/"source.out".
class MonitoredDragSource {
 public:
  MonitoredDragSource(const ScenarioFolder& folder, const std::vector<std::string>& monitorArguments);

  // Why the helpers did not start; empty once both are up and the window is shown.
  const std::string& failure() const { return failure_; }
  const XvfbSession& x() const { return x_; }
  ChildProcess& monitor() { return *monitor_; }
  ChildProcess& source() { return *source_; }
  // The source's window; only when there is no failure.
  const ClientWindow& window() const { return *window_; }

 private:
  XvfbSession x_;
  std::unique_ptr<ChildProcess> monitor_;
  std::unique_ptr<ChildProcess> source_;
  std::optional<ClientWindow> window_;
  std::string failure_;
};

}  // namespace trovane::e2e
