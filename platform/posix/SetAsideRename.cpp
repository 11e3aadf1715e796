#include "platform/posix/SetAsideRename.h"

#include "platform/posix/AtomicFileWriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace trovane {

void SetAsideRename::move(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) throw std::system_error(errno, std::generic_category(), "renameat2");
    // No RENAME_NOREPLACE on this filesystem: a hard link fails on an existing name as well.
    if (::link(from.c_str(), to.c_str()) != 0) throw std::system_error(errno, std::generic_category(), "link");
    if (::unlink(from.c_str()) != 0) {
      const int error = errno;
      ::unlink(to.c_str());
      throw std::system_error(error, std::generic_category(), "unlink");
    }
  }
  AtomicFileWriter::syncFolder(to.has_parent_path() ? to.parent_path() : std::filesystem::path("."));
}

}  // namespace trovane
