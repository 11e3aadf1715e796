#pragma once

#include "app/preferences/TrovanePreferences.h"
#include "platform/Logger.h"

#include <filesystem>
#include <optional>

namespace trovane {

// A store whose values live in one dictionary in memory. Each store decides how values read
// as Booleans and text, and where a change goes besides memory.
class DictionaryBackedPreferences : public TrovanePreferences {
 public:
  std::optional<PropertyListValue> object(std::string_view key) const override;
  // Changes the dictionary, then tells the store (`valuesDidChange`).
  void set(std::optional<PropertyListValue> value, std::string_view key) override;

  const PropertyListDictionary& values() const { return values_; }

 protected:
  DictionaryBackedPreferences() = default;
  explicit DictionaryBackedPreferences(PropertyListDictionary values) : values_(std::move(values)) {}

  const PropertyListValue* find(std::string_view key) const;
  virtual void valuesDidChange() {}

  PropertyListDictionary values_;
};

// The file behind a persistent store: read once when made, rewritten whole on every change.
// Reports what went wrong to the log (category "preferences") rather than to its callers.
class PreferencesFile {
 public:
  // First removes what killed writes left beside the file
  // (AtomicFileWriter::removeStaleTemporaryFiles), then reads the file: an unreadable one is
  // moved aside, one that could not be read for a reason of the moment is left in place and
  // never written over (see PropertyListDictionaryFile::load). Holds `logger` without owning it.
  PreferencesFile(std::filesystem::path path, Logger& logger);

  PropertyListDictionary takeLoadedValues() { return std::move(loaded_); }
  // Writes the whole store atomically; false when it could not be written (the file then keeps
  // its last complete content) or when a file that was not read is in the way.
  // `makeFolder` creates a missing folder first, private to the user (0700).
  bool save(const PropertyListDictionary& values, bool makeFolder) const;

  const std::filesystem::path& path() const { return path_; }
  const std::optional<std::filesystem::path>& setAsideFile() const { return setAsideFile_; }

 private:
  void logSaveFailure(std::string_view reason) const;

  std::filesystem::path path_;
  PropertyListDictionary loaded_;
  std::optional<std::filesystem::path> setAsideFile_;
  bool writable_ = true;
  Logger* logger_;
};

}  // namespace trovane
