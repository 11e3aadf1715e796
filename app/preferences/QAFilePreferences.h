#pragma once

#include "app/preferences/EphemeralTrovanePreferences.h"

#include <filesystem>
#include <optional>

namespace trovane {

// A QA launch's store kept in a property-list file of its QA folder: read once when made (XML
// or binary), then the whole store rewritten as a binary property list on every `set`. Reads
// are as strict as the ephemeral store's.
class QAFilePreferences final : public EphemeralTrovanePreferences {
 public:
  // A missing file starts the store empty. A file that cannot be read or holds no dictionary
  // starts it empty too, and is moved aside under a new name so that no write replaces it; one
  // that could not be read for a reason of the moment starts it empty and is never written
  // over. What went wrong goes to `logger`, held without owning it.
  QAFilePreferences(std::filesystem::path url, Logger& logger) : file_(std::move(url), logger) {
    values_ = file_.takeLoadedValues();
  }

  const std::filesystem::path& url() const { return file_.path(); }
  // Where an unreadable file found at the URL was moved.
  const std::optional<std::filesystem::path>& setAsideFile() const { return file_.setAsideFile(); }

 private:
  // Rewrites the file atomically. When it cannot be written the value is still kept in memory,
  // and the next change writes the whole store again.
  void valuesDidChange() override { file_.save(values_, false); }

  PreferencesFile file_;
};

}  // namespace trovane
