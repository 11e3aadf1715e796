/*
 * Derives an installation's folders from the path of its executable and loads its property list
 * once, at construction. The executable's folder gives the prefix, and the prefix gives the
 * resource folder that also holds the list. Later queries answer from these stored values, except
 * that the resource folder is looked up on disk at each call.
 */
#include "platform/posix/InstalledBundle.h"

#include "platform/posix/PropertyListCodec.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace trovane {

namespace {

constexpr const char* resourceSubfolder = "share/trovane";

// Tries each supported type in turn; a value of another type gives no result, and the reader below
// then leaves its key out.
std::optional<InfoValue> infoValue(const PropertyListValue& value) {
  if (const auto* boolean = value.get<bool>()) return InfoValue(*boolean);
  if (const auto* integer = value.get<std::int64_t>()) return InfoValue(*integer);
  if (const auto* unsignedInteger = value.get<std::uint64_t>()) return InfoValue(static_cast<std::int64_t>(*unsignedInteger));
  if (const auto* real = value.get<double>()) return InfoValue(*real);
  if (const auto* text = value.get<std::string>()) return InfoValue(*text);
  if (const auto* array = value.get<PropertyListArray>()) {
    std::vector<std::string> strings;
    for (const auto& item : *array) {
      const auto* text = item.get<std::string>();
      // One element that is not a string rejects the whole array, so a partial list is never
      // returned.
      if (text == nullptr) return std::nullopt;
      strings.push_back(*text);
    }
    return InfoValue(std::move(strings));
  }
  return std::nullopt;
}

}  // namespace

// An executable at /opt/x/bin/trovane gives the prefix /opt/x. Each initialiser uses the field
// before it, so the declaration order in the class must stay as it is.
InstalledBundle::InstalledBundle(const std::filesystem::path& executablePath)
    : executableFolder_(executablePath.parent_path()),
      prefix_(executableFolder_.parent_path()),
      info_(readInfoDictionary(prefix_ / resourceSubfolder / "Info.plist")) {}

std::optional<std::filesystem::path> InstalledBundle::resourceFolder() const {
  std::error_code error;
  const auto folder = prefix_ / resourceSubfolder;
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

std::filesystem::path InstalledBundle::runningExecutable() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // When the link cannot be read, a path in the current folder stands in for it.
  return error ? std::filesystem::current_path() / "trovane" : executable;
}

InfoDictionary InstalledBundle::readInfoDictionary(const std::filesystem::path& plistPath) {
  InfoDictionary dictionary;
  std::ifstream file(plistPath, std::ios::binary);
  if (!file) return dictionary;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto root = PropertyListCodec::decode(bytes);
  const auto* entries = root ? root->get<PropertyListDictionary>() : nullptr;
  if (entries == nullptr) return dictionary;
  for (const auto& [key, value] : *entries) {
    if (auto converted = infoValue(value)) dictionary.values.emplace(key, std::move(*converted));
  }
  return dictionary;
}

}  // namespace trovane
