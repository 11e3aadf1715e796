/*
 * Brings up the input monitor and then the drag source on a display of their own, and finds the
 * source's window. A failed start is not thrown but kept as text in failure_, which a scenario
 * checks before it uses the window.
 */
#include "tests/e2e/support/MonitoredDragSource.h"

#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"

namespace trovane::e2e {

MonitoredDragSource::MonitoredDragSource(const ScenarioFolder& folder, const std::vector<std::string>& monitorArguments)
    : x_({folder.path()}) {
  std::vector<std::string> arguments{BuiltPrograms::helper("global-input-monitor").string()};
  arguments.insert(arguments.end(), monitorArguments.begin(), monitorArguments.end());
  monitor_ = std::make_unique<ChildProcess>(
      ChildProcess::Launch{arguments, {{"DISPLAY", x_.display()}}, folder / "monitor.out", folder / "monitor.err"});
  // The source is launched only after this wait, so a monitor that starts in time has reported
  // before the source's window appears.
  const bool monitorStarted = monitor_->waitForOutput("monitor ", programDeadline);
  source_ = std::make_unique<ChildProcess>(
      ChildProcess::Launch{{BuiltPrograms::helper("xcb-drag-source").string(), "--geometry", "300,300,400,200"},
                           {{"DISPLAY", x_.display()}},
                           folder / "source.out",
                           folder / "source.err"});
  const bool started = monitorStarted && source_->waitForOutput("ready", programDeadline);
  window_ = WindowTree(x_.display()).waitForViewableClass("TrovaneTestXcbDragSource");
  // The message carries what both helpers wrote to standard error.
  if (!started || !window_) failure_ = "the helpers did not start: " + monitor_->standardError() + source_->standardError();
}

}  // namespace trovane::e2e
