#pragma once

namespace trovane {

// The toolkit splits large fills over its global thread pool and the painting thread waits for
// every piece. A piece whose thread cannot be started is lost without a word, and the GUI thread
// waits for it for ever; after that the pool counts the dead thread as busy. So the pool's
// threads are all started once at launch and never let expire: a paint never needs a new thread,
// and a moment when none can be started (a process or memory limit) leaves painting alone.
class ToolkitPaintThreads {
 public:
  // Asks for every thread the pool may run and keeps them. Returns at once: the threads meet
  // each other off the GUI thread and give up waiting for any that could not start.
  static void startAndKeep();
};

}  // namespace trovane
