/*
 * Gives a file a new name in a way that fails if the name is taken, then syncs the folder so that
 * the change lasts. Errors come back as an errno with the name of the call, and an error after the
 * rename still reports the file as moved.
 */
#include "platform/posix/SetAsideRename.h"

#include "platform/posix/AtomicFileWriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace trovane {

namespace {

SetAsideRename::Result failed(bool moved, int error, const char* call) { return {moved, error, call}; }

}  // namespace

SetAsideRename::Result SetAsideRename::move(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    // Only these two mean that the flag or the call is unsupported. Other errors, EEXIST among
    // them, are final answers and do not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS) return failed(false, errno, "renameat2");
    // No RENAME_NOREPLACE on this filesystem: a hard link fails on an existing name as well.
    if (::link(from.c_str(), to.c_str()) != 0) return failed(false, errno, "link");
    if (::unlink(from.c_str()) != 0) {
      // Saved first, because the unlink that takes back the new name may change errno.
      const int error = errno;
      ::unlink(to.c_str());
      return failed(false, error, "unlink");
    }
  }
  try {
    // A bare file name has an empty parent path, which cannot be opened as a folder, so "." stands
    // in for it.
    AtomicFileWriter::syncFolder(to.has_parent_path() ? to.parent_path() : std::filesystem::path("."));
  } catch (const std::system_error& error) {
    return failed(true, error.code().value(), "fsync folder");
  }
  return {true, 0, ""};
}

}  // namespace trovane
