/*
 * Runs the shared folder watch suite against the inotify watch and the fake. Each world turns the
 * suite's steps into changes, either real ones in a temporary folder or calls that tell the fake
 * what happened, and the suite then reads the events back from folderWatch().
 */
#include "tests/platform/FolderWatchContract.h"

#include "platform/fake/FakeFolderWatch.h"
#include "platform/posix/InotifyFolderWatch.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace trovane {
namespace {

class InotifyWorld {
 public:
  FolderWatch& folderWatch() { return watch_; }
  std::string path(const std::string& relative) const { return folder_ / relative; }
  void makeFolder(const std::string& relative) { std::filesystem::create_directory(path(relative)); }
  // The unnamed stream is destroyed at the end of the statement, so the file is closed before the
  // suite reads events.
  void writeFile(const std::string& relative) { std::ofstream(path(relative)) << "bytes"; }
  void rewriteFile(const std::string& relative) { std::ofstream(path(relative), std::ios::app) << "more"; }
  void move(const std::string& from, const std::string& to) { std::filesystem::rename(path(from), path(to)); }

 private:
  testing::TemporaryFolder folder_;
  InotifyFolderWatch watch_;
};

class FakeFolderWorld {
 public:
  FolderWatch& folderWatch() { return watch_; }
  std::string path(const std::string& relative) const { return "/pretend/" + relative; }
  void makeFolder(const std::string& relative) { watch_.folderMade(path(relative)); }
  void writeFile(const std::string& relative) { watch_.fileWritten(path(relative)); }
  void rewriteFile(const std::string& relative) { watch_.fileRewritten(path(relative)); }
  // The source goes unused: the suite moves a file in from an unwatched folder, so just the
  // arrival counts.
  void move(const std::string&, const std::string& to) { watch_.fileMoved(path(to)); }

 private:
  FakeFolderWatch watch_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Inotify, FolderWatchContract, InotifyWorld);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, FolderWatchContract, FakeFolderWorld);

}  // namespace
}  // namespace trovane
