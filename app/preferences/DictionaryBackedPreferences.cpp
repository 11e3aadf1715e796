/*
 * Keeps settings in an in-memory dictionary and moves them to and from a property-list file. Each
 * `set` changes the dictionary first and then calls `valuesDidChange`, where a persistent store
 * can hand the whole dictionary to `PreferencesFile::save`. The file is read once, in the
 * constructor, which also decides whether later saves are allowed at all. File trouble ends in the
 * log and a `false` result, so a change already made in memory stays.
 */
#include "app/preferences/DictionaryBackedPreferences.h"

#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/PropertyListDictionaryFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

namespace trovane {

namespace {

constexpr std::string_view preferencesLogCategory = "preferences";

}  // namespace

std::optional<PropertyListValue> DictionaryBackedPreferences::object(std::string_view key) const {
  if (const auto* value = find(key)) return *value;
  return std::nullopt;
}

// The hook runs even when the key to remove was absent, so a store that saves on change writes its
// file then too.
void DictionaryBackedPreferences::set(std::optional<PropertyListValue> value, std::string_view key) {
  if (value) {
    values_.insert_or_assign(std::string(key), std::move(*value));
  } else if (const auto found = values_.find(key); found != values_.end()) {
    values_.erase(found);
  }
  valuesDidChange();
}

// The pointer leads into `values_`: removing the key or replacing the dictionary leaves it
// dangling, so use it before the next `set`.
const PropertyListValue* DictionaryBackedPreferences::find(std::string_view key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

PreferencesFile::PreferencesFile(std::filesystem::path path, Logger& logger) : path_(std::move(path)), logger_(&logger) {
  // Clean-up has its own handler so that a failure here is only logged and the settings are still
  // loaded below.
  try {
    const auto removed = AtomicFileWriter::removeStaleTemporaryFiles(path_, std::chrono::system_clock::now());
    if (!removed.empty()) {
      logger_->info(preferencesLogCategory, LogMessage("Removed ")
                                     .publicValue(std::to_string(removed.size()))
                                     .append(" temporary files left by interrupted writes of ")
                                     .privateValue(path_.string()));
    }
  } catch (const std::system_error& error) {
    logger_->error(preferencesLogCategory, LogMessage("Could not look for temporary files left beside ")
                                    .privateValue(path_.string())
                                    .append(": ")
                                    .publicValue(error.what()));
  }
  auto contents = PropertyListDictionaryFile::load(path_);
  loaded_ = std::move(contents.values);
  setAsideFile_ = std::move(contents.setAsideAs);
  writable_ = contents.writable;
  if (!contents.problem.empty()) {
    logger_->error(preferencesLogCategory, LogMessage("Settings file ")
                                    .privateValue(path_.string())
                                    .append(" was not read: ")
                                    .publicValue(contents.problem));
  }
}

bool PreferencesFile::save(const PropertyListDictionary& values, bool makeFolder) const {
  // Loading found a file that must not be replaced; each save is refused without a log entry.
  if (!writable_) return false;
  try {
    if (makeFolder && path_.has_parent_path()) {
      const auto folder = path_.parent_path();
      // Only the last folder gets mode 0700; missing folders above it are created with the default
      // permissions.
      if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path());
      // A folder that already exists is accepted and keeps the permissions it has.
      if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::system_error(errno, std::generic_category(), "mkdir");
      }
    }
    PropertyListDictionaryFile::save(path_, values);
    return true;
  } catch (const std::filesystem::filesystem_error& error) {
    // Its text names the paths; only the reason goes out in the clear.
    logSaveFailure(error.code().message());
    return false;
  } catch (const std::system_error& error) {
    logSaveFailure(error.what());
    return false;
  }
}

void PreferencesFile::logSaveFailure(std::string_view reason) const {
  logger_->error(preferencesLogCategory,
                 LogMessage("Could not save settings to ").privateValue(path_.string()).append(": ").publicValue(reason));
}

}  // namespace trovane
