#pragma once

#include "core/model/ClipboardHistory.h"
#include "core/model/LocalizedText.h"
#include "core/model/ShelfEntry.h"
#include "core/model/ShelfFilePersistenceState.h"
#include "core/policy/release/TrovaneAppIdentity.h"
#include "platform/Environment.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// The shelf's state file on disk, read and written synchronously: where it lives, when it is
// written, merged, removed, read and set aside, and what the user is told when that fails. The
// store runs it on its writer thread; one thread at a time.
//
// The file holds clipboard history and text scraps: its folder is private (0700) and the file
// too (0600). The path itself is never followed through a symbolic link: reading refuses a link
// (it is set aside like any unreadable file), and writing, removal and setting aside replace or
// move the link itself. A document this program cannot understand is never overwritten.
class ShelfStateFile {
 public:
  static constexpr std::string_view fileName = "shelf-files.json";

  // What an operation has to tell: a line for the process log (empty for none) and a text for
  // the user (rendered when it is shown).
  struct Report {
    std::string logLine;
    std::optional<LocalizedText> userText;

    bool operator==(const Report&) const = default;
  };

  struct Restored {
    // The document read; none when there was none or it could not be used.
    std::optional<ShelfFilePersistenceState> document;
    std::vector<Report> reports;
  };

  explicit ShelfStateFile(std::filesystem::path path) : path_(std::move(path)) {}

  // "shelf-files.json" in the program's folder of the user's data home: $XDG_DATA_HOME, else
  // $HOME/.local/share, else the home folder of the password database + ".local/share". Never a
  // shared temporary folder: none when no private home can be found.
  static std::optional<std::filesystem::path> defaultPath(const Environment& environment,
                                                          const TrovaneAppIdentity& identity);

  const std::filesystem::path& path() const { return path_; }
  // Once true (a newer document, or an unreadable one that could not be set aside), nothing is
  // written or removed for the rest of the process.
  bool preservesOnDiskState() const { return preservesOnDiskState_; }
  // A clipboard save found the file unreadable and left it alone: the next shelf save sets it
  // aside before writing.
  bool protectsUnreadableFile() const { return protectsUnreadableFile_; }

  // Removes what writes killed before their rename left beside the file. Call once, before the
  // first read. Never throws; answers the removed paths.
  std::vector<std::filesystem::path> removeStaleTemporaryFiles(std::chrono::system_clock::time_point now) const;

  // The document at launch. Missing: nothing, silently. Newer: left alone and all writing
  // stops. Unreadable (not JSON, not a document, not a regular file, a link, too large, no
  // permission): set aside under a new name. An error of the moment (no memory, too many open
  // files, I/O): left in place, and all writing stops so that it is never overwritten.
  Restored restore();
  // Writes the whole document for the live shelf and clipboard history; removes the file when
  // both are empty.
  std::vector<Report> save(const std::vector<ShelfEntry>& entries, const std::vector<ClipboardHistory::Item>& clipboardItems);
  // Writes the clipboard history with the shelf entries as the file holds them.
  std::vector<Report> saveClipboardItems(const std::vector<ClipboardHistory::Item>& clipboardItems);

 private:
  enum class Found { document, missing, newer, unreadable, unavailable };
  struct Loaded {
    Found found = Found::missing;
    std::optional<ShelfFilePersistenceState> document;
    // Why the file could not be used, for the log.
    std::string problem;
  };

  Loaded load() const;
  // Throws std::system_error or JsonEncodingError.
  void writeOrRemove(const ShelfFilePersistenceState& document) const;
  void makeFolder() const;
  // Sets the file aside; on failure freezes all writing.
  Report quarantineUnreadableStateFile();

  std::filesystem::path path_;
  bool preservesOnDiskState_ = false;
  bool protectsUnreadableFile_ = false;
};

}  // namespace trovane
