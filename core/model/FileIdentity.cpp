/*
 * Takes a snapshot of a file's attributes and stores it as JSON. `capture` fills the identity from
 * the file system, `write` leaves out the fields without a value, and `read` leaves those fields
 * unset again, so an unknown attribute stays distinct from a zero one.
 */
#include "core/model/FileIdentity.h"

#include "core/model/JsonCoding.h"

#include <cerrno>
#include <system_error>

namespace trovane {

FileIdentity FileIdentity::capture(const Url& fileURL, const FileSystem& fileSystem) {
  // Throws before the file system is asked, so callers have to expect an exception for a URL that
  // names no local file.
  if (!fileURL.isLocalFileUrl()) throw std::system_error(EINVAL, std::generic_category(), "not a local file URL");
  const FileAttributes attributes = fileSystem.attributesOfItem(fileURL.path());
  return FileIdentity{
      .volumeIdentifier = attributes.volumeNumber,
      .fileIdentifier = attributes.fileNumber,
      .fileSize = attributes.size,
      .creationDate = attributes.creationDate,
      .modificationDate = attributes.modificationDate,
      .isDirectory = attributes.type == FileType::directory,
  };
}

void FileIdentity::write(JsonWriter& writer) const {
  writer.beginObject();
  if (volumeIdentifier) writer.key("volumeIdentifier").integer(*volumeIdentifier);
  if (fileIdentifier) writer.key("fileIdentifier").integer(*fileIdentifier);
  if (fileSize) writer.key("fileSize").unsignedInteger(*fileSize);
  if (creationDate) writer.key("creationDate").date(*creationDate);
  if (modificationDate) writer.key("modificationDate").date(*modificationDate);
  // Written unconditionally, because `read` fetches it as a required member, unlike the others.
  writer.key("isDirectory").boolean(isDirectory);
  writer.endObject();
}

FileIdentity FileIdentity::read(const JsonReader& reader) {
  FileIdentity identity;
  // The kind read for each member has to match the one `write` used: signed for the two
  // identifiers, unsigned for the size.
  if (const auto value = reader.optionalMember("volumeIdentifier")) identity.volumeIdentifier = value->integer();
  if (const auto value = reader.optionalMember("fileIdentifier")) identity.fileIdentifier = value->integer();
  if (const auto value = reader.optionalMember("fileSize")) identity.fileSize = value->unsignedInteger();
  if (const auto value = reader.optionalMember("creationDate")) identity.creationDate = value->date();
  if (const auto value = reader.optionalMember("modificationDate")) identity.modificationDate = value->date();
  identity.isDirectory = reader.member("isDirectory").boolean();
  return identity;
}

}  // namespace trovane
