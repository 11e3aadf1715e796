// The real file system, bookmarks and tag storage and their fakes answer alike.
#include "platform/fake/FakeBookmarks.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeFileTags.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/XattrFileTags.h"
#include "tests/platform/FileSystemContract.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>

namespace trovane {
namespace {

namespace fs = std::filesystem;

// Real items in a temporary folder, whose "home" sub-folder is the user's home.
class RealWorld {
 public:
  // The members are built in declaration order, and this list relies on it: the folder must exist
  // to give HOME its path, and the bookmarks take the finished environment. HOME is just a string
  // at that point; the folder it names is made in the body.
  RealWorld() : environment_({{"HOME", folder_ / "home"}}), bookmarks_(environment_, PosixFileSystem::shared()) {
    fs::create_directories(folder_ / "home");
  }
  const FileSystem& fileSystem() const { return PosixFileSystem::shared(); }
  const Bookmarks& bookmarks() const { return bookmarks_; }
  const FileTags& fileTags() const { return XattrFileTags::shared(); }
  std::string path(const std::string& relative) const { return folder_ / relative; }
  // Relative to the world's root, so path(trash()) lies under the home folder that HOME names.
  std::string trash() const { return "home/.local/share/Trash/files"; }

  void createFile(const std::string& relative) { folder_.write(relative); }
  void createDirectory(const std::string& relative) { fs::create_directories(path(relative)); }
  void createSymbolicLink(const std::string& relative, const std::string& target) {
    // create_symlink makes no missing parent folders, so they come first. The target is stored as
    // given, so a relative or dangling one stays that way.
    fs::create_directories(fs::path(path(relative)).parent_path());
    fs::create_symlink(target, path(relative));
  }
  void move(const std::string& from, const std::string& to) {
    // rename fails if the destination's folder is missing, so it is made first.
    fs::create_directories(fs::path(path(to)).parent_path());
    fs::rename(path(from), path(to));
  }
  void remove(const std::string& relative) { fs::remove_all(path(relative)); }
  bool supportsTags() const {
    const std::string probe = folder_.write("xattr-probe");
    // errno counts only when the call fails, which the short circuit ensures. A failure other than
    // ENOTSUP still reports support, so a different error cannot pass for a file system without
    // tags. The result is taken before the probe is removed, as that call may change errno.
    const bool supported = ::setxattr(probe.c_str(), "user.trovane-probe", "1", 1, 0) == 0 || errno != ENOTSUP;
    fs::remove(probe);
    return supported;
  }

 private:
  testing::TemporaryFolder folder_;
  FakeEnvironment environment_;
  PosixBookmarks bookmarks_;
};

class FakeWorld {
 public:
  const FileSystem& fileSystem() const { return fileSystem_; }
  const Bookmarks& bookmarks() const { return bookmarks_; }
  const FileTags& fileTags() const { return fileTags_; }
  std::string path(const std::string& relative) const { return "/world/" + relative; }
  std::string trash() const { return "home/.local/share/Trash/files"; }

  void createFile(const std::string& relative) {
    fileSystem_.createFile(path(relative), 7);
    // fileTags_ is not built from fileSystem_, so a new file has to be told to both.
    fileTags_.addFile(path(relative));
  }
  void createDirectory(const std::string& relative) { fileSystem_.createDirectory(path(relative)); }
  void createSymbolicLink(const std::string& relative, const std::string& target) {
    fileSystem_.createSymbolicLink(path(relative), target);
  }
  void move(const std::string& from, const std::string& to) { fileSystem_.moveItem(path(from), path(to)); }
  void remove(const std::string& relative) { fileSystem_.removeItem(path(relative)); }
  bool supportsTags() const { return true; }

 private:
  FakeFileSystem fileSystem_;
  // Built from fileSystem_, so it must stay declared after it.
  FakeBookmarks bookmarks_{fileSystem_};
  FakeFileTags fileTags_;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, FileSystemContract, RealWorld);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, FileSystemContract, FakeWorld);

}  // namespace trovane
