#pragma once

#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfEntry.h"
#include "foundation/Url.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trovane {

class Bookmarks;
class FileSystem;

// The file work of storing a snapshot, done before the shelf takes it (off the GUI thread for a
// drop). The snapshot's rows are one per file when it carries two or more, else the snapshot
// itself. Only the rows that fit the shelf as it was when the capture began have their file read
// (identity and bookmark); the others are kept as their URLs, in one buffer, with an index of
// their standardized URLs so that the shelf counts what it refuses without walking them.
// ShelfContents::store applies a capture against the shelf as it is then. Toolkit-free.
class ShelfStoreCapture {
 public:
  // The shelf as a capture sees it.
  struct Shelf {
    // The standardized first file URLs of its entries, each once.
    std::vector<Url> fileURLs;
    // How many more entries it takes.
    std::size_t room = 0;
  };

  // Reads the files of the rows that would become entries on `shelf`: neither one of its files
  // nor a file of an earlier row. Never fails. Any thread: the services and the snapshot's items
  // are only read.
  static ShelfStoreCapture capturing(const PasteboardSnapshot& snapshot, const Shelf& shelf, const FileSystem& fileSystem,
                                     const Bookmarks& bookmarks);
  // The same for another program's drop, whose file URLs may name files that are not there: a
  // row whose file is missing is left out (it takes no place and is no row), as far as rows
  // would become entries; the rows after the shelf is full are not looked at.
  // `leftOutRows`: distinct files after the snapshot's rows that were counted, not kept (a long
  // dropped list), none of them on the shelf; they count as refused rows. `missingRows`: files of
  // such a list already found missing.
  static ShelfStoreCapture capturingDrop(const PasteboardSnapshot& snapshot, const Shelf& shelf,
                                         const FileSystem& fileSystem, const Bookmarks& bookmarks,
                                         std::size_t leftOutRows = 0, std::size_t missingRows = 0);
  // Whether the file a file URL names is surely not there (nothing at its path, or a part of the
  // path is no folder); a file that cannot be looked at counts as there.
  static bool namesMissingFile(const Url& url, const FileSystem& fileSystem);

  std::size_t rowCount() const { return isSingleRow_ ? (singleRowIsMissing_ ? 0 : 1) : urlEnds_.size(); }
  std::size_t leftOutRows() const { return leftOutRows_; }
  // The dropped files left out as missing.
  std::size_t missingRows() const { return missingRows_; }
  // The row's first file URL, standardized: what the duplicate test compares. None without one.
  std::optional<Url> standardizedFileURL(std::size_t row) const;
  // The entry captured for the row, handed out once; none when the capture did not read its file.
  std::optional<ShelfEntry> takeEntry(std::size_t row);
  // A new entry for the row, its file read now.
  ShelfEntry captureEntry(std::size_t row, const FileSystem& fileSystem, const Bookmarks& bookmarks) const;
  // How many rows from `first` on have a standardized file URL among `urls` (each listed once).
  std::size_t rowsAmong(std::size_t first, const std::vector<Url>& urls) const;
  // How many rows had their file read by the capture.
  std::size_t capturedCount() const { return captured_.size(); }
  // The snapshot captured; what it is asked for its title was worked out with the capture.
  const PasteboardSnapshot& snapshot() const { return snapshot_; }

 private:
  ShelfStoreCapture() = default;
  static ShelfStoreCapture capturing(const PasteboardSnapshot& snapshot, const Shelf& shelf, const FileSystem& fileSystem,
                                     const Bookmarks& bookmarks, bool leavesOutMissingFiles);
  std::string_view urlText(std::size_t row) const;
  PasteboardSnapshot rowSnapshot(std::size_t row) const;

  PasteboardSnapshot snapshot_;
  // The snapshot itself is the only row.
  bool isSingleRow_ = false;
  // That row's file is missing: the capture has no row.
  bool singleRowIsMissing_ = false;
  std::size_t leftOutRows_ = 0;
  std::size_t missingRows_ = 0;
  // Otherwise the rows' file URLs as the snapshot gives them, one after another, and where each ends.
  std::string urlText_;
  std::vector<std::size_t> urlEnds_;
  // A hash of each row's standardized file URL with the row, in order of hash and then row.
  std::vector<std::pair<std::uint64_t, std::size_t>> index_;
  // The captured entries by row, in row order.
  std::vector<std::pair<std::size_t, std::optional<ShelfEntry>>> captured_;
};

}  // namespace trovane
