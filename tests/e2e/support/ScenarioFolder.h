#pragma once

#include <filesystem>
#include <string>

namespace trovane::e2e {

// The folder of one scenario, inside the system's temporary folder (QA paths must lie there),
// with everything in it removed at the end: logs, fixtures, snapshots, the program's home.
class ScenarioFolder {
 public:
  ScenarioFolder();
  ~ScenarioFolder();
  ScenarioFolder(const ScenarioFolder&) = delete;
  ScenarioFolder& operator=(const ScenarioFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }
  // Makes a folder (and its parents) inside and answers its path.
  std::filesystem::path folder(const std::string& relative) const;
  // Writes a file (and its missing folders) inside and answers its path.
  std::filesystem::path write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

}  // namespace trovane::e2e
