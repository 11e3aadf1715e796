#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace trovane {

// Reads a whole file the program owns (its settings, its state), holding up against whatever a
// damaged disk or another program put at the path: the open never blocks (a FIFO, a device or a
// folder in the file's place is refused without waiting), only a regular file is read (through
// symbolic links, as people keep settings in linked dotfile folders), and nothing larger than
// the caller's bound is read or allocated. Never throws: every failure is in the result.
struct RegularFileReader {
  enum class Status {
    read,
    // Nothing at the path (ENOENT, ENOTDIR).
    missing,
    // Something other than a regular file at the path.
    notRegularFile,
    // A regular file larger than the bound; it was not read.
    tooLarge,
    // An error that will not go away by itself (EACCES, ELOOP, ...): the file is unreadable.
    failedPermanently,
    // An error of the moment (EMFILE, ENOMEM, EIO, ...) that says nothing about the file.
    failedTransiently,
  };

  struct Result {
    Status status = Status::missing;
    // The whole content when read.
    std::string bytes;
    // The errno behind a failure, and the call that failed ("open", "read", ...).
    int error = 0;
    const char* failedCall = "";

    // Whether the file in place is unreadable for good, so its owner may set it aside.
    bool unreadable() const {
      return status == Status::notRegularFile || status == Status::tooLarge || status == Status::failedPermanently;
    }
    // Why the file was not read, for the log: "not a regular file", "larger than 4194304
    // bytes", "open: Permission denied", ... Empty when it was read or is missing.
    std::string reason() const;
  };

  // Whether a symbolic link at the path itself is followed. Refused, a link reads as
  // `notRegularFile` (a file whose place must not be redirected: the shelf's state).
  enum class Links { follow, refuse };

  static Result read(const std::filesystem::path& path, std::size_t maximumSize, Links links = Links::follow) noexcept;

  // Whether an errno from opening or reading a file says something about the file itself
  // rather than the moment.
  static bool isPermanentError(int error);
};

}  // namespace trovane
