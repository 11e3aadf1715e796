#pragma once

namespace trovane {

// The first code of the process: decides how this launch runs (normal or QA), then creates the
// application and runs its event loop until the user quits or SIGTERM/SIGINT arrives.
struct TrovaneMain {
  // Answers the process's exit status: 0 after a normal end, 2 for QA arguments that were
  // refused (with "trovane: invalid QA launch configuration: <case>" on standard error).
  static int main(int argc, char** argv);
};

}  // namespace trovane
