#include "core/model/FileIdentity.h"

#include "core/model/JsonMembers.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>

namespace trovane {

namespace {

// A stored integer must be one and fit its field: a silent wrap would change the identity.
template <typename Integer, typename Json>
std::optional<Integer> optionalInteger(const Json& object, const char* key) {
  const Json* value = JsonMembers::optional(object, key);
  if (!value) return std::nullopt;
  bool fits = false;
  if (value->is_number_unsigned()) {
    fits = value->template get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<Integer>::max());
  } else if (value->is_number_integer()) {
    fits = std::numeric_limits<Integer>::is_signed;
  }
  if (!fits) JsonMembers::failType(std::string("\"") + key + "\" must be an integer in range", *value);
  return value->template get<Integer>();
}

template <typename Json>
std::optional<Date> optionalDate(const Json& object, const char* key) {
  const Json* value = JsonMembers::optional(object, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) JsonMembers::failType(std::string("\"") + key + "\" must be a number", *value);
  return Date{value->template get<double>()};
}

}  // namespace

FileIdentity FileIdentity::capture(const Url& fileURL, const FileSystem& fileSystem) {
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

template <typename Json>
Json FileIdentity::toJson() const {
  Json object = Json::object();
  if (volumeIdentifier) object["volumeIdentifier"] = *volumeIdentifier;
  if (fileIdentifier) object["fileIdentifier"] = *fileIdentifier;
  if (fileSize) object["fileSize"] = *fileSize;
  if (creationDate) object["creationDate"] = creationDate->secondsSinceReferenceDate;
  if (modificationDate) object["modificationDate"] = modificationDate->secondsSinceReferenceDate;
  object["isDirectory"] = isDirectory;
  return object;
}

template <typename Json>
FileIdentity FileIdentity::fromJson(const Json& object) {
  JsonMembers::requireObject(object, "a file identity");
  const Json& directory = JsonMembers::required(object, "isDirectory");
  if (!directory.is_boolean()) JsonMembers::failType("\"isDirectory\" must be a boolean", directory);
  return FileIdentity{
      .volumeIdentifier = optionalInteger<std::int64_t>(object, "volumeIdentifier"),
      .fileIdentifier = optionalInteger<std::int64_t>(object, "fileIdentifier"),
      .fileSize = optionalInteger<std::uint64_t>(object, "fileSize"),
      .creationDate = optionalDate(object, "creationDate"),
      .modificationDate = optionalDate(object, "modificationDate"),
      .isDirectory = directory.template get<bool>(),
  };
}

template nlohmann::json FileIdentity::toJson<nlohmann::json>() const;
template nlohmann::ordered_json FileIdentity::toJson<nlohmann::ordered_json>() const;
template FileIdentity FileIdentity::fromJson<nlohmann::json>(const nlohmann::json&);
template FileIdentity FileIdentity::fromJson<nlohmann::ordered_json>(const nlohmann::ordered_json&);

}  // namespace trovane
