/*
 * Turns the settings of a slow folder into the environment variables that the preloaded library is
 * started with.
 */
#include "tests/e2e/support/SlowFolder.h"

#include "tests/e2e/support/TrovaneProgram.h"

namespace trovane::e2e {

std::map<std::string, std::optional<std::string>> SlowFolder::environment() const {
  auto variables = BuiltPrograms::preloading("slow-paths");
  // insert does not overwrite, so a variable that preloading already set under one of these names
  // would keep its value.
  variables.insert({{"TROVANE_TEST_SLOW_PATHS", folder.string() + "/"},
                    {"TROVANE_TEST_SLOW_DELAY_MS", std::to_string(delay.count())},
                    {"TROVANE_TEST_SLOW_GATE", gate ? gate->string() : std::string()},
                    {"TROVANE_TEST_MAIN_THREAD_LOG", mainThreadLog ? mainThreadLog->string() : std::string()},
                    {"TROVANE_TEST_SLOW_CALL_LOG", callLog ? callLog->string() : std::string()}});
  return variables;
}

}  // namespace trovane::e2e
