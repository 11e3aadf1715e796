#include "tests/e2e/support/SlowFolder.h"

#include "tests/e2e/support/TrovaneProgram.h"

#include <cstdlib>

namespace trovane::e2e {

std::map<std::string, std::optional<std::string>> SlowFolder::environment() const {
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  return {{"LD_PRELOAD", (BuiltPrograms::trovane().parent_path() / "libtrovane-test-slow-paths.so").string()},
          {"TROVANE_TEST_SLOW_PATHS", folder.string() + "/"},
          {"TROVANE_TEST_SLOW_DELAY_MS", std::to_string(delay.count())},
          {"TROVANE_TEST_SLOW_GATE", gate ? gate->string() : std::string()},
          {"TROVANE_TEST_MAIN_THREAD_LOG", mainThreadLog ? mainThreadLog->string() : std::string()},
          {"TROVANE_TEST_SLOW_CALL_LOG", callLog ? callLog->string() : std::string()},
          // The preloaded library comes before the sanitizer's runtime in an instrumented build.
          {"ASAN_OPTIONS", std::string(sanitizerOptions ? sanitizerOptions : "") + ":verify_asan_link_order=0"}};
}

}  // namespace trovane::e2e
