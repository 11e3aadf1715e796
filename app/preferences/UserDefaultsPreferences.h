#pragma once

#include "app/preferences/DictionaryBackedPreferences.h"
#include "platform/Environment.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace trovane {

// The user's settings database: one binary property list per bundle identifier,
// "<folder>/<bundle identifier>.plist", read once when the store is made and rewritten
// atomically on every change. Values of every property-list kind are kept as they were read,
// so a kind the program never uses survives every rewrite. Reads are lenient, as the platform
// database's are: `bool_` and `string` also read numbers and text.
class UserDefaultsPreferences final : public DictionaryBackedPreferences {
 public:
  // The store of `bundleIdentifier` in `folder`; no folder keeps the store in memory only.
  // A file that cannot be read, or holds no dictionary, is moved aside under a new name and
  // the store starts empty; when it cannot be moved, or could not be read for a reason of the
  // moment (see PropertyListDictionaryFile::load), the store starts empty and never writes
  // over it. What went wrong goes to `logger`, held without owning it.
  UserDefaultsPreferences(const std::optional<std::filesystem::path>& folder, std::string_view bundleIdentifier,
                          Logger& logger);

  // The folder of the settings files: "Trovane" in the XDG configuration folder.
  static std::optional<std::filesystem::path> folder(const Environment& environment);

  // True for true, a non-zero number, and text that is "yes" or "true" in any case or starts
  // with a non-zero integer; false otherwise.
  bool bool_(std::string_view key) const override;
  // Text as stored; a number as its decimal text, a Boolean as "1" or "0"; no value otherwise.
  std::optional<std::string> string(std::string_view key) const override;

  // The settings file; no value for a store in memory only.
  std::optional<std::filesystem::path> file() const;
  // Where an unreadable settings file was moved.
  std::optional<std::filesystem::path> setAsideFile() const;

 private:
  // Rewrites the file, making the folder (mode 0700) when missing. When the file cannot be
  // written the value is kept in memory and the next change writes the whole store.
  void valuesDidChange() override;

  std::optional<PreferencesFile> file_;
};

}  // namespace trovane
