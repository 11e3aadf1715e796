/*
 * Finds the newest recent crash log in one folder and returns its beginning with personal data
 * masked. newestReport() first lists the folder and keeps the best candidate by name, file type
 * and modification time. It then opens that one file and repeats the type and age checks on the
 * open descriptor, because the path may name something else by then. The bytes read are repaired
 * to valid UTF-8 and go through the redactor, and a failure there throws instead of returning raw
 * text.
 */
#include "app/report/CrashReportReader.h"

#include "foundation/Unicode.h"

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovane {

namespace {

// Call it straight after the failed call, before anything else can change errno. An errno of 0 is
// reported as EIO, so the exception always carries an error.
[[noreturn]] void throwErrno(const char* what) {
  const int code = errno;
  throw std::system_error(code > 0 ? code : EIO, std::generic_category(), what);
}

Date dateOf(const timespec& time) {
  return Date::fromUnixSeconds(static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9);
}

bool hasCrashLogName(const std::string& name) {
  if (!name.starts_with("Trovane")) return false;
  const auto extension = std::filesystem::path(name).extension().string();
  // Also keeps substr(1) below from throwing on an empty extension. That call drops the dot:
  // "Trovane-1.IPS" gives "ips" and qualifies.
  if (extension.empty()) return false;
  const auto lowered = Unicode::lowercased(Unicode::repairedUtf8(std::string_view(extension).substr(1)));
  return lowered == "crash" || lowered == "ips";
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// Owns one descriptor and closes it on every way out, exceptions included. Copying is disabled
// because two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    // A close error after a completed read loses nothing.
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

CrashReportReader::CrashReportReader(std::filesystem::path directory, Clock now, const CrashLogRedactor& redactor)
    : directory_(std::move(directory)), now_(std::move(now)), redactor_(&redactor) {}

// Both ends count as recent: an age of 0 and one of exactly 2,592,000 seconds pass, and a negative
// age, a date in the future, does not.
bool CrashReportReader::isRecent(Date modified) const {
  if (now_().secondsSince(modified) < 0) return false;
  return now_().secondsSince(modified) <= maximumAgeSeconds;
}

std::optional<RecentCrashReport> CrashReportReader::newestReport() const {
  std::unique_ptr<DIR, DirectoryCloser> listing(::opendir(directory_.c_str()));
  if (!listing) throwErrno("list crash logs");

  std::optional<std::pair<std::filesystem::path, Date>> newest;
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (!entry) {
      if (errno != 0) throwErrno("list crash logs");
      break;
    }
    const std::string name = entry->d_name;
    if (name.starts_with(".") || !hasCrashLogName(name)) continue;
    const auto path = directory_ / name;
    struct stat status {};
    // lstat describes a link itself, not its target, so the regular-file test below skips links.
    if (::lstat(path.c_str(), &status) != 0) {
      // Removed since the listing: not a candidate, and no reason to stop looking.
      if (errno == ENOENT) continue;
      throwErrno("inspect crash log");
    }
    if (!S_ISREG(status.st_mode)) continue;
    const Date modified = dateOf(status.st_mtim);
    if (!isRecent(modified)) continue;
    // Strictly newer, so of two logs with the same time the one listed first stays.
    if (!newest || modified > newest->second) newest.emplace(path, modified);
  }
  if (!newest) return std::nullopt;

  // The file may have been swapped since the listing: never follow a link, never wait on a FIFO
  // or device, and read only a regular file.
  const Descriptor file(::open(newest->first.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) throwErrno("open crash log");
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) throwErrno("inspect crash log");
  if (!S_ISREG(status.st_mode)) throw std::system_error(EIO, std::generic_category(), "crash log is not a file");
  if (!isRecent(Date::fromUnixSeconds(static_cast<double>(status.st_mtim.tv_sec)))) return std::nullopt;

  std::string bytes(maximumByteCount, '\0');
  std::size_t filled = 0;
  // One read may return fewer bytes than asked for or be interrupted by a signal, so it goes on
  // until the buffer is full or the file ends.
  while (filled < bytes.size()) {
    const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (count < 0) {
      if (errno == EINTR) continue;
      throwErrno("read crash log");
    }
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);

  // The size limit can cut a multi-byte character in half, and the redactor gives no text for
  // invalid UTF-8, so the repair has to come first.
  auto masked = redactor_->redact(Unicode::repairedUtf8(bytes));
  if (!masked) throw CrashLogMaskingError("the crash log could not be masked");
  return RecentCrashReport{std::move(*masked)};
}

}  // namespace trovane
