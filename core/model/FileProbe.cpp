/*
 * Looks at a URL, sorts the finding into present, absent or unavailable, and compares a present
 * file with the identity a reference holds. probeOriginalLocation runs the stored observer, by
 * default observe, and turns its exceptions into failures. Absence needs the stronger proof:
 * observe reports it after ruling out an unmounted volume and a dangling link, because
 * FileReference::followingVerifiedMove goes on to the bookmark when the result is Absent.
 */
#include "core/model/FileProbe.h"

#include "core/model/FileReference.h"

#include <cerrno>
#include <system_error>
#include <vector>

namespace trovane {

namespace {

// Comparing with std::errc goes through the portable error condition, so a code from the system
// category matches as well as one from the generic category.
bool hasErrno(const std::system_error& error, int value) {
  return error.code() == std::errc(value);
}

std::vector<std::string_view> pathComponents(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    // Empty stretches are dropped: "/mnt//disk/" gives "mnt" and "disk".
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// Whether the nearest existing ancestor of a missing path is a symbolic link that leads
// nowhere: the path then runs through a dangling link, which proves nothing about the file.
bool runsThroughDanglingLink(const std::string& path, const FileSystem& fileSystem) {
  std::string prefix = path;
  while (true) {
    const std::size_t slash = prefix.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return false;
    prefix.resize(slash);
    const LinkStatus status = fileSystem.linkStatus(prefix);
    // With "/a/link/x/y" and a dangling "/a/link", the prefix "/a/link/x" is missing too, so the
    // search goes on to "/a/link", which exists as a link.
    if (status.error == ENOENT) continue;
    return status.exists() && status.type == FileType::symbolicLink && !fileSystem.fileExists(prefix);
  }
}

}  // namespace

FileProbe::FileProbe(const FileSystem& fileSystem, ObserveURL observe) : observeURL(std::move(observe)) {
  if (!observeURL) {
    // A pointer is captured, so copies of the observer keep using the caller's file system.
    const FileSystem* system = &fileSystem;
    observeURL = [system](const Url& url) { return FileProbe::observe(url, *system); };
  }
}

std::optional<std::string> FileProbe::volumeFolder(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  const auto components = pathComponents(path);
  const auto folder = [&](std::size_t count) {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) joined.append("/").append(components[i]);
    return joined;
  };
  if (components.size() >= 2 && components[0] == "mnt") return folder(2);
  // The path must reach the volume itself: "/media/u/usb/f" gives "/media/u/usb", while "/media/u"
  // gives no value.
  if (components.size() >= 3 && components[0] == "media") return folder(3);
  if (components.size() >= 4 && components[0] == "run" && components[1] == "media") return folder(4);
  return std::nullopt;
}

FileProbe::Observation FileProbe::observe(const Url& url, const FileSystem& fileSystem) {
  try {
    return Observation{Observation::Present{}, FileIdentity::capture(url, fileSystem)};
  } catch (const std::system_error& error) {
    // Other errors, such as denied access, are left for probeOriginalLocation to name.
    if (!hasErrno(error, ENOENT)) throw;
  }
  const std::string path = url.path();
  const LinkStatus status = fileSystem.linkStatus(path);
  if (status.error == ENOENT) {
    // This comes before the Absent answer because a missing file on an unmounted volume would
    // otherwise pass for deleted.
    if (const auto volume = volumeFolder(path); volume && !fileSystem.isMountPoint(*volume)) {
      return Observation{Observation::Unavailable{FileProbeFailure::volumeUnreachable}, std::nullopt};
    }
    if (runsThroughDanglingLink(path, fileSystem)) {
      return Observation{Observation::Unavailable{FileProbeFailure::danglingSymlink}, std::nullopt};
    }
    return Observation{Observation::Absent{}, std::nullopt};
  }
  if (!status.exists()) return Observation{Observation::Unavailable{FileProbeFailure::ioError}, std::nullopt};
  // Something is there that the attribute query could not read.
  const auto failure = status.type == FileType::symbolicLink ? FileProbeFailure::danglingSymlink : FileProbeFailure::ioError;
  return Observation{Observation::Unavailable{failure}, std::nullopt};
}

FileProbeResult FileProbe::probeOriginalLocation(const FileReference& reference) const {
  const Url url = reference.lastKnownURL.standardized();
  Observation observation;
  try {
    observation = observeURL(url);
  } catch (const std::system_error& error) {
    const bool denied = hasErrno(error, EACCES) || hasErrno(error, EPERM);
    return FileProbeResult::Unavailable{denied ? FileProbeFailure::permissionDenied : FileProbeFailure::ioError};
  } catch (const std::exception&) {
    // Any other failure of the observer says nothing about the file either.
    return FileProbeResult::Unavailable{FileProbeFailure::ioError};
  }

  if (std::holds_alternative<Observation::Absent>(observation.state)) return FileProbeResult::Absent{};
  if (const auto* unavailable = std::get_if<Observation::Unavailable>(&observation.state)) {
    return FileProbeResult::Unavailable{unavailable->failure};
  }
  // A custom observer may report Present without an identity, which leaves nothing to compare.
  if (!observation.identity) return FileProbeResult::Unavailable{FileProbeFailure::ioError};
  const FileIdentity& actual = *observation.identity;
  if (!reference.capturedIdentity) return FileProbeResult::Present{url, actual};

  const FileIdentity& expected = *reference.capturedIdentity;
  bool sameFile = false;
  if (expected.volumeIdentifier && expected.fileIdentifier && actual.volumeIdentifier && actual.fileIdentifier) {
    // Size and modification date are left out here, so a file edited in place stays Present.
    sameFile = *expected.volumeIdentifier == *actual.volumeIdentifier && *expected.fileIdentifier == *actual.fileIdentifier;
    // Inode numbers are reused quickly: a file born at another moment is another file.
    if (expected.creationDate && actual.creationDate && *expected.creationDate != *actual.creationDate) sameFile = false;
  } else {
    // Without both pairs of numbers the identities must agree in full, so a changed size or date
    // makes the file Replaced.
    sameFile = expected == actual;
  }
  if (sameFile) return FileProbeResult::Present{url, actual};
  return FileProbeResult::Replaced{url, expected, actual};
}

}  // namespace trovane
