/*
 * Answers questions about files and mounts directly from Linux system calls and the kernel's mount
 * table. Reading attributes throws when the item cannot be opened or queried, while the simpler
 * checks report failure in their result. Attributes and link status describe a link itself; the
 * existence check follows it. No state is kept between calls, so each answer reflects the moment
 * of the call.
 */
#include "platform/posix/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace trovane {

namespace {

FileType typeOfMode(unsigned mode) {
  if (S_ISDIR(mode)) return FileType::directory;
  if (S_ISLNK(mode)) return FileType::symbolicLink;
  if (S_ISREG(mode)) return FileType::regular;
  return FileType::other;
}

Date dateOf(const struct statx_timestamp& timestamp) {
  // Subtracting the reference offset in integers first keeps the nanoseconds a double can hold.
  const auto seconds = static_cast<std::int64_t>(timestamp.tv_sec) - static_cast<std::int64_t>(Date::unixEpochOffset);
  return Date{static_cast<double>(seconds) + static_cast<double>(timestamp.tv_nsec) * 1e-9};
}

// Closes its descriptor on every way out, including the throws in `attributesOfItem`; a negative
// one is left alone.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Decodes the octal escapes mountinfo uses for space, tab, newline and backslash.
std::string unescapedMountField(std::string_view field) {
  const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The bound keeps all three digits inside the field; an incomplete escape is copied as it
    // stands.
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
        isOctal(field[i + 3])) {
      // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
      continue;
    }
    out.push_back(field[i]);
  }
  return out;
}

}  // namespace

FileAttributes PosixFileSystem::attributesOfItem(const std::string& path) const {
  // One descriptor for the item itself (not a link's target) answers both questions.
  const FileDescriptor item(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (item.get() < 0) throw std::system_error(errno, std::generic_category(), "open");
  struct statx status {};
  // The empty path makes the call describe the open descriptor, so a rename after the open cannot
  // switch items.
  if (::statx(item.get(), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_BASIC_STATS | STATX_BTIME, &status) != 0) {
    throw std::system_error(errno, std::generic_category(), "statx");
  }
  FileAttributes attributes;
  attributes.type = typeOfMode(status.stx_mode);
  struct statfs filesystem {};
  std::uint64_t fsid = 0;
  if (::fstatfs(item.get(), &filesystem) == 0) {
    std::uint32_t halves[2];
    static_assert(sizeof(filesystem.f_fsid) == sizeof(halves));
    std::memcpy(halves, &filesystem.f_fsid, sizeof(halves));
    // The halves are joined in a fixed order: 1 and 2 give 0x100000002. Bookmarks store this
    // number, so forming it differently would stop existing ones from matching.
    fsid = (static_cast<std::uint64_t>(halves[0]) << 32) | halves[1];
  }
  // Covers both a failed fstatfs and a filesystem that reports an id of zero: the device number
  // then identifies the volume.
  if (fsid == 0) fsid = makedev(status.stx_dev_major, status.stx_dev_minor);
  attributes.volumeNumber = static_cast<std::int64_t>(fsid);
  // The mask tells which fields were really filled in. A filesystem without birth times leaves
  // `creationDate` unset instead of giving a false date.
  if (status.stx_mask & STATX_INO) attributes.fileNumber = static_cast<std::int64_t>(status.stx_ino);
  if (status.stx_mask & STATX_SIZE) attributes.size = status.stx_size;
  if (status.stx_mask & STATX_BTIME) attributes.creationDate = dateOf(status.stx_btime);
  if (status.stx_mask & STATX_MTIME) attributes.modificationDate = dateOf(status.stx_mtime);
  return attributes;
}

LinkStatus PosixFileSystem::linkStatus(const std::string& path) const {
  struct stat status {};
  // The error number goes to the caller, and the type beside it is only a filler.
  if (::lstat(path.c_str(), &status) != 0) return LinkStatus{errno, FileType::other};
  return LinkStatus{0, typeOfMode(status.st_mode)};
}

bool PosixFileSystem::fileExists(const std::string& path) const {
  struct stat status {};
  // A dangling link counts as missing, and so does a path that may not be looked up.
  return ::stat(path.c_str(), &status) == 0;
}

bool PosixFileSystem::isMountPoint(const std::string& path) const {
  std::ifstream file("/proc/self/mountinfo");
  if (!file) return fileExists(path);  // without a mount table, an existing folder counts
  std::stringstream text;
  text << file.rdbuf();
  // The lookup compares text, so `path` must be spelled as in the table, without a trailing slash.
  return mountPoints(text.str()).contains(path);
}

// Skips four fields on each line and takes the fifth: "25 1 8:2 / /data rw" gives "/data". A line
// with fewer fields runs empty and adds nothing, and repeated mounts on one folder collapse in the
// set.
std::set<std::string, std::less<>> PosixFileSystem::mountPoints(std::string_view mountinfo) {
  std::set<std::string, std::less<>> points;
  while (!mountinfo.empty()) {
    const std::size_t newline = mountinfo.find('\n');
    std::string_view line = mountinfo.substr(0, newline);
    // The last line may lack a newline; removing all that is left ends the loop.
    mountinfo.remove_prefix(newline == std::string_view::npos ? mountinfo.size() : newline + 1);
    // Fields: mount id, parent id, major:minor, root, mount point, ...
    for (int field = 0; field < 4 && !line.empty(); ++field) {
      const std::size_t space = line.find(' ');
      line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
    }
    const std::string_view point = line.substr(0, line.find(' '));
    if (!point.empty()) points.insert(unescapedMountField(point));
  }
  return points;
}

const PosixFileSystem& PosixFileSystem::shared() {
  static const PosixFileSystem instance;
  return instance;
}

}  // namespace trovane
