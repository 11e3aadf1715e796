#include "platform/posix/InstalledBundle.h"

#include <plist/plist.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace trovane {

namespace {

constexpr const char* resourceSubfolder = "share/trovane";

std::optional<InfoValue> infoValue(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return InfoValue(value != 0);
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return InfoValue(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return InfoValue(value);
    }
    case PLIST_STRING: {
      char* text = nullptr;
      plist_get_string_val(node, &text);
      std::string value = text ? text : "";
      free(text);
      return InfoValue(std::move(value));
    }
    case PLIST_ARRAY: {
      std::vector<std::string> strings;
      const uint32_t size = plist_array_get_size(node);
      for (uint32_t i = 0; i < size; ++i) {
        plist_t item = plist_array_get_item(node, i);
        if (plist_get_node_type(item) != PLIST_STRING) return std::nullopt;
        char* text = nullptr;
        plist_get_string_val(item, &text);
        strings.emplace_back(text ? text : "");
        free(text);
      }
      return InfoValue(std::move(strings));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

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

const InstalledBundle& InstalledBundle::main() {
  static const InstalledBundle bundle([] {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() / "trovane" : executable;
  }());
  return bundle;
}

InfoDictionary InstalledBundle::readInfoDictionary(const std::filesystem::path& plistPath) {
  InfoDictionary dictionary;
  std::ifstream file(plistPath, std::ios::binary);
  if (!file) return dictionary;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  plist_t root = nullptr;
  if (bytes.compare(0, 6, "bplist") == 0) {
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  } else {
    plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  }
  if (root == nullptr) return dictionary;
  const std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
  if (plist_get_node_type(root) != PLIST_DICT) return dictionary;
  plist_dict_iter iterator = nullptr;
  plist_dict_new_iter(root, &iterator);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(root, iterator, &key, &value);
    if (key == nullptr) break;
    if (auto converted = infoValue(value)) dictionary.values.emplace(key, std::move(*converted));
    free(key);
  }
  free(iterator);
  return dictionary;
}

}  // namespace trovane
