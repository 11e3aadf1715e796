#include "core/model/FileReference.h"

#include "core/model/JsonCoding.h"

#include <system_error>

namespace trovane {

FileReference::FileReference(const Url& lastKnownURL, std::optional<Bytes> bookmarkData,
                             std::optional<FileIdentity> capturedIdentity)
    : lastKnownURL(lastKnownURL.standardized()),
      bookmarkData(std::move(bookmarkData)),
      capturedIdentity(std::move(capturedIdentity)) {}

FileReference FileReference::capturing(const Url& fileURL, const FileSystem& fileSystem, const Bookmarks& bookmarks) {
  FileReference reference(fileURL);
  // Bookmarks answer with no value rather than fail; the file system throws.
  reference.bookmarkData = bookmarks.bookmarkData(reference.lastKnownURL);
  try {
    reference.capturedIdentity = FileIdentity::capture(reference.lastKnownURL, fileSystem);
  } catch (const std::system_error&) {
    reference.capturedIdentity = std::nullopt;
  }
  return reference;
}

std::optional<FileReference> FileReference::followingVerifiedMove(const FileProbe& probe, const Bookmarks& bookmarks) const {
  if (!probe.probeOriginalLocation(*this).is<FileProbeResult::Absent>()) return std::nullopt;
  if (!capturedIdentity || !bookmarkData) return std::nullopt;
  const std::optional<Url> resolved = bookmarks.resolve(*bookmarkData);
  if (!resolved) return std::nullopt;

  FileReference candidate = *this;
  candidate.lastKnownURL = resolved->standardized();
  // The captured identity stays: whatever the bookmark found must still be the captured file.
  if (!probe.probeOriginalLocation(candidate).is<FileProbeResult::Present>()) return std::nullopt;
  if (auto fresh = bookmarks.bookmarkData(candidate.lastKnownURL)) candidate.bookmarkData = std::move(fresh);
  return candidate;
}

void FileReference::write(JsonWriter& writer) const {
  writer.beginObject().key("lastKnownURL").url(lastKnownURL);
  if (bookmarkData) writer.key("bookmarkData").bytes(*bookmarkData);
  if (capturedIdentity) {
    writer.key("capturedIdentity");
    capturedIdentity->write(writer);
  }
  writer.endObject();
}

FileReference FileReference::read(const JsonReader& reader) {
  const JsonReader urlReader = reader.member("lastKnownURL");
  const Url url = urlReader.url();
  // Only a file on this machine, named by an absolute path, is ever looked at; dropped content
  // gives references to no other kind of URL.
  if (!url.isLocalFileUrl()) urlReader.corrupted("Stored URL is not a local file URL with an absolute path");

  std::optional<Bytes> bookmark;
  if (const auto stored = reader.optionalMember("bookmarkData")) {
    const std::string bytes = stored->bytes();
    bookmark.emplace(bytes.begin(), bytes.end());
  }
  std::optional<FileIdentity> identity;
  if (const auto stored = reader.optionalMember("capturedIdentity")) identity = FileIdentity::read(*stored);

  FileReference reference(url, std::move(bookmark), std::move(identity));
  reference.lastKnownURL = url;  // kept as stored
  return reference;
}

}  // namespace trovane
