#pragma once

#include <functional>

class QObject;

namespace trovane {

// Work that looks at files, run off the GUI thread, and what follows it back on the GUI thread:
// a folder that stops answering holds the thread doing the work, never a window.
struct OffGuiThread {
  // Runs `work` off the GUI thread, then `then` on it. Tests inject one that runs both at once.
  using Runner = std::function<void(std::function<void()> work, std::function<void()> then)>;

  // A thread of its own for `work`, then a queued call of `then` on the GUI thread, dropped once
  // the context has gone (so `then` may reach the context's owner, whenever the GUI thread
  // deletes it). Without a thread neither runs.
  static Runner threadThenQueuedCall(QObject* context);
  // The same for one piece of work, telling whether it started: false when no thread could start
  // (as at a process or memory limit), and then neither runs, so the caller can refuse its action.
  // `startThread` starts a detached thread or throws std::system_error.
  static bool startThenQueuedCall(QObject* context, std::function<void()> work, std::function<void()> then,
                                  const std::function<void(std::function<void()>)>& startThread = detachedThread);
  static void detachedThread(std::function<void()> body);
  // `injected` when there is one, else threadThenQueuedCall(context).
  static Runner orThreadThenQueuedCall(Runner injected, QObject* context);
};

}  // namespace trovane
