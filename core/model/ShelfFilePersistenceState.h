#pragma once

#include "core/foundation/Date.h"
#include "core/foundation/Url.h"
#include "core/foundation/Uuid.h"
#include "core/model/ClipboardHistory.h"
#include "core/model/FileReference.h"
#include "core/model/ShelfEntry.h"
#include "core/model/ShelfScrapArchive.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// A state document written by a newer release. Reading refuses it before anything else is read,
// so that the file is left alone.
class UnsupportedShelfStateVersion : public std::runtime_error {
 public:
  explicit UnsupportedShelfStateVersion(std::int64_t version, std::int64_t supportedVersion = 4);

  std::int64_t version() const { return version_; }
  std::int64_t supportedVersion() const { return supportedVersion_; }

  friend bool operator==(const UnsupportedShelfStateVersion& a, const UnsupportedShelfStateVersion& b) {
    return a.version_ == b.version_ && a.supportedVersion_ == b.supportedVersion_;
  }

 private:
  std::int64_t version_;
  std::int64_t supportedVersion_;
};

// The document the state file holds: the shelf's entries and the clipboard history, so that both
// survive a restart. Files are stored as references and content as scrap archives.
//
// Versions: 1 is the legacy form (only "filePaths"), read but never written; a built document is
// 4 with a pinned entry, else 3 with a scrap entry or a clipboard entry, else 2; 5 and above are
// refused when read.
class ShelfFilePersistenceState {
 public:
  // A stored shelf entry. A built document never gives an entry both a reference and a scrap; a
  // read one may (the reference then counts).
  struct Entry {
    Uuid id;
    std::optional<FileReference> reference;
    std::optional<ShelfScrapArchive> scrap;
    std::optional<Date> pinnedAt;

    bool operator==(const Entry&) const = default;
  };

  struct ClipboardEntry {
    Uuid id;
    ShelfScrapArchive scrap;

    bool operator==(const ClipboardEntry&) const = default;
  };

  static constexpr std::int64_t supportedVersion = 4;

  // The document for the live shelf (in queue order) and the live clipboard history (newest
  // first). An entry without a reference is stored as its scrap archive; entries and clipboard
  // items whose content cannot be archived are left out.
  static ShelfFilePersistenceState fromEntries(const std::vector<ShelfEntry>& entries,
                                               const std::vector<ClipboardHistory::Item>& clipboardItems);
  // The document for entries already in stored form (taken unchanged) and the live clipboard
  // history; used when only the history changed, so that the shelf part is written back as it was.
  static ShelfFilePersistenceState fromPersistedEntries(std::vector<Entry> persistedEntries,
                                                        const std::vector<ClipboardHistory::Item>& clipboardItems);
  // One file entry per URL, in order, each with a new id and a reference captured from the file
  // system; no clipboard entries.
  static ShelfFilePersistenceState fromFileURLs(const std::vector<Url>& fileURLs, const FileSystem& fileSystem,
                                                const Bookmarks& bookmarks);

  std::int64_t version() const { return version_; }
  const std::vector<Entry>& entries() const { return entries_; }
  const std::vector<ClipboardEntry>& clipboard() const { return clipboard_; }
  // The last known URLs of the entries that have a reference, in entry order.
  std::vector<Url> fileURLs() const;

  // The JSON text: compact UTF-8, "version", "entries" and (when not empty) "clipboard" in this
  // order. Throws JsonEncodingError only for a date that is not a finite number.
  std::string encoded() const;
  // Reads JSON text. Throws UnsupportedShelfStateVersion for version 5 and above, JsonDecodingError
  // for everything else that does not read (not JSON, a missing or mistyped member, a value that
  // is not the UUID, URL or Base64 it should be, a relative stored path, an entry with neither a
  // reference nor a readable scrap).
  static ShelfFilePersistenceState decoded(std::string_view json);

  bool operator==(const ShelfFilePersistenceState&) const = default;

 private:
  ShelfFilePersistenceState(std::int64_t version, std::vector<Entry> entries, std::vector<ClipboardEntry> clipboard)
      : version_(version), entries_(std::move(entries)), clipboard_(std::move(clipboard)) {}
  // Archives the clipboard items and chooses the version by content.
  static ShelfFilePersistenceState built(std::vector<Entry> entries, const std::vector<ClipboardHistory::Item>& clipboardItems);

  std::int64_t version_;
  std::vector<Entry> entries_;
  std::vector<ClipboardEntry> clipboard_;
};

}  // namespace trovane
