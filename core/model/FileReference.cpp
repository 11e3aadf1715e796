#include "core/model/FileReference.h"

#include "core/foundation/Base64.h"
#include "core/model/JsonMembers.h"

namespace trovane {

namespace {

std::optional<FileReference::Bytes> bookmarkOf(const Url& url, const Bookmarks& bookmarks) {
  try {
    return bookmarks.bookmarkData(url);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

FileReference::FileReference(const Url& lastKnownURL, std::optional<Bytes> bookmarkData,
                             std::optional<FileIdentity> capturedIdentity)
    : lastKnownURL(lastKnownURL.standardized()),
      bookmarkData(std::move(bookmarkData)),
      capturedIdentity(std::move(capturedIdentity)) {}

FileReference FileReference::capturing(const Url& fileURL, const FileSystem& fileSystem, const Bookmarks& bookmarks) {
  FileReference reference(fileURL);
  reference.bookmarkData = bookmarkOf(reference.lastKnownURL, bookmarks);
  try {
    reference.capturedIdentity = FileIdentity::capture(reference.lastKnownURL, fileSystem);
  } catch (...) {
    reference.capturedIdentity = std::nullopt;
  }
  return reference;
}

std::optional<FileReference> FileReference::followingVerifiedMove(const FileProbe& probe, const Bookmarks& bookmarks) const {
  if (!probe.probeOriginalLocation(*this).is<FileProbeResult::Absent>()) return std::nullopt;
  if (!capturedIdentity || !bookmarkData) return std::nullopt;
  std::optional<Url> resolved;
  try {
    resolved = bookmarks.resolve(*bookmarkData);
  } catch (...) {
    return std::nullopt;
  }
  if (!resolved) return std::nullopt;

  FileReference candidate = *this;
  candidate.lastKnownURL = resolved->standardized();
  // The captured identity stays: whatever the bookmark found must still be the captured file.
  if (!probe.probeOriginalLocation(candidate).is<FileProbeResult::Present>()) return std::nullopt;
  if (auto fresh = bookmarkOf(candidate.lastKnownURL, bookmarks)) candidate.bookmarkData = std::move(fresh);
  return candidate;
}

template <typename Json>
Json FileReference::toJson() const {
  Json object = Json::object();
  object["lastKnownURL"] = lastKnownURL.absoluteString();
  if (bookmarkData) object["bookmarkData"] = Base64::encode(*bookmarkData);
  if (capturedIdentity) object["capturedIdentity"] = capturedIdentity->template toJson<Json>();
  return object;
}

template <typename Json>
FileReference FileReference::fromJson(const Json& object) {
  JsonMembers::requireObject(object, "a file reference");
  const Json& urlText = JsonMembers::required(object, "lastKnownURL");
  if (!urlText.is_string()) JsonMembers::failType("\"lastKnownURL\" must be a string", urlText);
  // Only a file on this machine, named by an absolute path, is ever looked at.
  const auto url = Url::parse(urlText.template get_ref<const std::string&>());
  if (!url || !url->isLocalFileUrl()) JsonMembers::failType("\"lastKnownURL\" must be a local file URL", urlText);

  std::optional<Bytes> bookmark;
  if (const Json* text = JsonMembers::optional(object, "bookmarkData")) {
    if (!text->is_string()) JsonMembers::failType("\"bookmarkData\" must be a string", *text);
    bookmark = Base64::decode(text->template get_ref<const std::string&>());
    if (!bookmark) JsonMembers::failType("\"bookmarkData\" must be Base64", *text);
  }
  std::optional<FileIdentity> identity;
  if (const Json* stored = JsonMembers::optional(object, "capturedIdentity")) identity = FileIdentity::fromJson(*stored);

  FileReference reference(*url, std::move(bookmark), std::move(identity));
  reference.lastKnownURL = *url;  // kept as stored
  return reference;
}

template nlohmann::json FileReference::toJson<nlohmann::json>() const;
template nlohmann::ordered_json FileReference::toJson<nlohmann::ordered_json>() const;
template FileReference FileReference::fromJson<nlohmann::json>(const nlohmann::json&);
template FileReference FileReference::fromJson<nlohmann::ordered_json>(const nlohmann::ordered_json&);

}  // namespace trovane
