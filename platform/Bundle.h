#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace trovane {

// The values of a bundle's information dictionary that the program reads.
using InfoValue = std::variant<bool, std::int64_t, double, std::string, std::vector<std::string>>;

struct InfoDictionary {
  std::map<std::string, InfoValue> values;

  std::optional<std::string> string(const std::string& key) const { return valueOf<std::string>(key); }
  std::optional<bool> boolean(const std::string& key) const { return valueOf<bool>(key); }
  std::optional<std::vector<std::string>> strings(const std::string& key) const {
    return valueOf<std::vector<std::string>>(key);
  }

 private:
  template <typename T>
  std::optional<T> valueOf(const std::string& key) const {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    if (const auto* typed = std::get_if<T>(&found->second)) return *typed;
    return std::nullopt;
  }
};

// A program bundle: on Linux the install layout bin/trovane, share/trovane/Info.plist and the
// resource bundles beside it in share/trovane/.
class Bundle {
 public:
  virtual ~Bundle() = default;
  // The bundle's own folder (the install prefix).
  virtual std::filesystem::path bundleFolder() const = 0;
  // The folder of its resources (share/trovane); no value when it has none.
  virtual std::optional<std::filesystem::path> resourceFolder() const = 0;
  // The folder that holds the executable.
  virtual std::filesystem::path executableFolder() const = 0;
  virtual const InfoDictionary& infoDictionary() const = 0;
  std::optional<std::string> bundleIdentifier() const { return infoDictionary().string("CFBundleIdentifier"); }
};

}  // namespace trovane
