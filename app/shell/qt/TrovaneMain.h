#pragma once

namespace trovane {

// The first code of the process: decides how this launch runs (normal, QA, a QA run that must
// first re-execute itself with the information dictionary's QA arguments, or a second instance
// that gives way to an older one), configures the interface language, then creates the
// application and runs its event loop until the user quits or SIGTERM/SIGINT arrives.
struct TrovaneMain {
  // Answers the process's exit status: 0 after a normal end, after yielding to an older
  // instance and when the information dictionary's arguments ask for no QA run; 2 for QA
  // arguments that were refused (with "trovane: invalid QA launch configuration: <case>" on
  // standard error); 3 when the QA re-execution failed ("trovane: could not relaunch isolated
  // QA process"); 1 for an installation without its release identity.
  static int main(int argc, char** argv);
};

}  // namespace trovane
