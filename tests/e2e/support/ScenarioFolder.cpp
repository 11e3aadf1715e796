/*
 * Makes a uniquely named folder for a scenario, places files and folders in it and deletes it all
 * on destruction.
 */
#include "tests/e2e/support/ScenarioFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace trovane::e2e {

ScenarioFolder::ScenarioFolder() {
  // mkdtemp replaces the X characters in place, so the string must be modifiable and holds the
  // real path afterwards.
  std::string pattern = "/tmp/trovane-e2e.XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  path_ = pattern;
}

ScenarioFolder::~ScenarioFolder() {
  // With an error code remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScenarioFolder::folder(const std::string& relative) const {
  const auto made = path_ / relative;
  std::filesystem::create_directories(made);
  return made;
}

std::filesystem::path ScenarioFolder::write(const std::string& relative, const std::string& content) const {
  const auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

}  // namespace trovane::e2e
