/*
 * Reads a regular file into memory under a size bound and sorts each failure by what the caller
 * may do about it. The path is checked, opened without blocking and checked again on the
 * descriptor; the bytes are then read until end of file, since the size from fstat is only a first
 * guess. Errors pass through one helper that separates a missing file, a lasting fault and a
 * passing one, which decides whether an owner may move the file away.
 */
#include "platform/posix/RegularFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace trovane {

namespace {

RegularFileReader::Result failure(int error, const char* call) {
  RegularFileReader::Result result;
  // ENOTDIR means that a parent in the path is not a folder, so nothing can exist at the path and
  // it counts as missing, like ENOENT.
  if (error == ENOENT || error == ENOTDIR) {
    result.status = RegularFileReader::Status::missing;
  } else {
    result.status = RegularFileReader::isPermanentError(error) ? RegularFileReader::Status::failedPermanently
                                                               : RegularFileReader::Status::failedTransiently;
  }
  result.error = error;
  result.failedCall = call;
  return result;
}

RegularFileReader::Result withStatus(RegularFileReader::Status status) {
  RegularFileReader::Result result;
  result.status = status;
  return result;
}

// Closes the descriptor on each return path of read. Copying is deleted because two owners would
// close the same number twice; a negative number from a failed open is left alone.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool RegularFileReader::isPermanentError(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case ELOOP:
    case ENAMETOOLONG:
    case ENXIO:
    case ENODEV:
    case EISDIR:
    case EOVERFLOW:
    case EFBIG:
      return true;
    // An errno not listed counts as passing, so an unfamiliar error does not get a file set aside.
    default:
      return false;
  }
}

std::string RegularFileReader::Result::reason() const {
  switch (status) {
    case Status::read:
    case Status::missing:
      return {};
    case Status::notRegularFile:
      return "not a regular file";
    case Status::tooLarge:
      return "larger than the size limit";
    case Status::failedPermanently:
    case Status::failedTransiently:
      return std::string(failedCall) + ": " + std::strerror(error);
  }
  return {};
}

RegularFileReader::Result RegularFileReader::read(const std::filesystem::path& path, std::size_t maximumSize,
                                                 Links links) noexcept {
  // Looked at before opening, so that no device is ever opened (some act on open); checked again
  // on the open descriptor, as the path may change in between.
  const bool follow = links == Links::follow;
  struct stat status {};
  if ((follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) return failure(errno, "stat");
  if (!S_ISREG(status.st_mode)) return withStatus(Status::notRegularFile);
  const int noFollow = follow ? 0 : O_NOFOLLOW;
  // O_NONBLOCK matters if a FIFO replaced the file since the check: opening it for reading would
  // otherwise wait for a writer. O_NOCTTY keeps a terminal from becoming the controlling one.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noFollow));
  if (file.get() < 0) {
    // A link put in place since the look above.
    if (!follow && errno == ELOOP) return withStatus(Status::notRegularFile);
    return failure(errno, "open");
  }
  if (::fstat(file.get(), &status) != 0) return failure(errno, "fstat");
  if (!S_ISREG(status.st_mode)) return withStatus(Status::notRegularFile);
  if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > maximumSize) {
    return withStatus(Status::tooLarge);
  }
  Result result;
  result.status = Status::read;
  try {
    // The size may change while reading: one byte beyond the bound tells a file grown too large.
    result.bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
      if (filled == result.bytes.size()) {
        if (filled > maximumSize) return withStatus(Status::tooLarge);
        // Grows by half plus 4096, capped at one byte past the bound. A file first seen with 100
        // bytes starts with a buffer of 101; if that fills up, the next size is 101 + 50 + 4096 =
        // 4247.
        result.bytes.resize(std::min(maximumSize + 1, filled + filled / 2 + 4096));
      }
      const ssize_t count = ::read(file.get(), result.bytes.data() + filled, result.bytes.size() - filled);
      if (count < 0) {
        if (errno == EINTR) continue;
        return failure(errno, "read");
      }
      // Zero is end of file. An unchanged file of 100 bytes leaves one of its 101 buffer bytes
      // free, so this is reached without growing the buffer.
      if (count == 0) break;
      filled += static_cast<std::size_t>(count);
    }
    if (filled > maximumSize) return withStatus(Status::tooLarge);
    result.bytes.resize(filled);
  } catch (const std::bad_alloc&) {
    // ENOMEM is not in isPermanentError, so running out of memory is reported as
    // failedTransiently.
    return failure(ENOMEM, "read");
  }
  return result;
}

}  // namespace trovane
