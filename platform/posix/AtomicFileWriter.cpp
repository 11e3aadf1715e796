/*
 * Replaces a file through a hidden sibling: the content goes into a new temporary file, is synced,
 * and takes the real name by a rename, after which the folder is synced too. The form that takes
 * bytes only supplies a loop that feeds the open descriptor to the other form. The cleanup
 * recognises leftovers by the same prefix and suffix that writing uses, so a change to the naming
 * must keep both in step.
 */
#include "platform/posix/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace trovane {

namespace {

[[noreturn]] void fail(int error, const char* what) { throw std::system_error(error, std::generic_category(), what); }

constexpr std::string_view temporarySuffix = "XXXXXX";

// For /a/state.json this gives .state.json. and a temporary file may then be called
// .state.json.aB3xZ9.
std::string temporaryPrefix(const std::filesystem::path& path) { return "." + path.filename().string() + "."; }

// Whether `name` is what mkstemp makes of our pattern for a file whose prefix is `prefix`.
bool isTemporaryName(std::string_view name, std::string_view prefix) {
  // The exact length keeps files with longer names apart: for the prefix .a. the name .a.b.aB3xZ9,
  // which belongs to a.b, has 11 characters instead of 9.
  if (name.size() != prefix.size() + temporarySuffix.size() || !name.starts_with(prefix)) return false;
  for (const char c : name.substr(prefix.size())) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

std::chrono::system_clock::time_point modificationTime(const struct stat& status) {
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
}

}  // namespace

void AtomicFileWriter::write(const std::filesystem::path& path, std::string_view bytes) {
  write(path, [bytes](int fd) {
    std::size_t written = 0;
    // A write may take only part of the bytes, so the loop goes on from where the last one
    // stopped.
    while (written < bytes.size()) {
      const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (count < 0) {
        if (errno == EINTR) continue;
        fail(errno, "write");
      }
      written += static_cast<std::size_t>(count);
    }
  });
}

void AtomicFileWriter::write(const std::filesystem::path& path, const std::function<void(int fileDescriptor)>& writeContent) {
  // A bare file name has no parent path. The temporary file must share the target's folder, since
  // a rename cannot cross filesystems.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string pattern = (folder / (temporaryPrefix(path) + std::string(temporarySuffix))).string();
  // mkostemp puts the chosen name into this buffer, which must therefore be writable and end in a
  // null; the rename and the unlinks read it from there.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) fail(errno, "mkstemp");
  // The errno comes in as an argument, so the close and unlink cannot change what is reported.
  const auto abandon = [&](int error, const char* what) {
    ::close(fd);
    ::unlink(name.data());
    fail(error, what);
  };
  try {
    writeContent(fd);
  } catch (...) {
    ::close(fd);
    ::unlink(name.data());
    throw;
  }
  // This must come before the rename, or a crash could leave the new name on content that never
  // reached the disk.
  if (::fsync(fd) != 0) abandon(errno, "fsync");
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(name.data());
    fail(error, "close");
  }
  if (::rename(name.data(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(name.data());
    fail(error, "rename");
  }
  syncFolder(folder);
}

std::vector<std::filesystem::path> AtomicFileWriter::removeStaleTemporaryFiles(
    const std::filesystem::path& path, std::chrono::system_clock::time_point now) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    fail(errno, "open folder");
  }
  // From here the stream owns fd and closes it, while fstatat and unlinkat below still use it.
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::fdopendir(fd), ::closedir);
  if (!directory) {
    const int error = errno;
    ::close(fd);
    fail(error, "fdopendir");
  }
  const std::string prefix = temporaryPrefix(path);
  const uid_t user = ::geteuid();
  std::vector<std::filesystem::path> removed;
  for (;;) {
    // readdir answers null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(directory.get());
    if (entry == nullptr) {
      if (errno != 0) fail(errno, "readdir");
      break;
    }
    if (!isTemporaryName(entry->d_name, prefix)) continue;
    struct stat status {};
    if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // removed meanwhile
      fail(errno, "fstatat");
    }
    if (!S_ISREG(status.st_mode) || status.st_uid != user) continue;
    // A write still under way keeps its file fresh; a recent one is left to its writer.
    if (modificationTime(status) + staleTemporaryAge > now) continue;
    // Only files at least 60 seconds old get here: one changed 59 seconds before now was skipped.
    if (::unlinkat(fd, entry->d_name, 0) != 0) {
      if (errno == ENOENT) continue;
      fail(errno, "unlinkat");
    }
    removed.push_back(folder / entry->d_name);
  }
  return removed;
}

void AtomicFileWriter::syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail(errno, "open folder");
  const int result = ::fsync(fd);
  // Kept before the close, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (result != 0 && error != EINVAL) fail(error, "fsync folder");
}

}  // namespace trovane
