#pragma once

#include "core/model/ClipboardHistory.h"
#include "core/model/FileReference.h"
#include "core/model/JsonCoding.h"
#include "core/model/ShelfEntry.h"
#include "core/model/ShelfScrapArchive.h"
#include "foundation/Date.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"

#include <cstddef>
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

  // Bounds of a document that is read: far above the largest state the rules allow (about
  // 50 MB: 40 scraps of 1,000,000 bytes, escaped or in Base64, plus the references) and the
  // nesting of a real document. A larger file is refused without being read.
  static constexpr std::size_t maximumDocumentByteCount = std::size_t{128} << 20;
  static constexpr std::size_t maximumDocumentDepth = 64;
  static JsonLimits documentLimits() { return {maximumDocumentByteCount, maximumDocumentDepth}; }

  // The JSON text: compact UTF-8, "version", "entries" and (when not empty) "clipboard" in this
  // order. Throws JsonEncodingError only for a date that is not a finite number.
  std::string encoded() const;
  // The same text written to the file open at `fileDescriptor` through a small buffer reused for
  // the whole document, so that saving never holds the document in memory. Throws
  // std::system_error (with errno) when a write fails and JsonEncodingError as `encoded()`; the
  // file then holds a part of the document, so write a temporary file and rename it. Does not
  // sync.
  void encodeToFile(int fileDescriptor) const;
  void write(JsonWriter& writer) const;

  // Reads JSON text. Throws UnsupportedShelfStateVersion for version 5 and above, JsonDecodingError
  // for everything else that does not read (not JSON, larger than `maximumDocumentByteCount`,
  // nested deeper than `maximumDocumentDepth`, a missing or mistyped member, a value that is not
  // the UUID, URL or Base64 it should be, a relative stored path, an entry with neither a
  // reference nor a readable scrap, and running out of memory while reading). Nothing else
  // escapes.
  static ShelfFilePersistenceState decoded(std::string_view json);
  // The same for the file open at `fileDescriptor` (open it with O_NONBLOCK, so that a FIFO in its
  // place cannot block): the file is mapped, not copied, and read as `decoded` reads text. A file
  // that is not a regular file or is larger than `maximumDocumentByteCount` is a JsonDecodingError,
  // found without reading it. Throws std::system_error as well when the file cannot be mapped (an
  // I/O error, which says nothing of the file's content). The file must not be truncated while
  // it is read; saves replace it by rename, which does no harm.
  static ShelfFilePersistenceState decodedFromFile(int fileDescriptor);

  bool operator==(const ShelfFilePersistenceState&) const = default;

 private:
  ShelfFilePersistenceState(std::int64_t version, std::vector<Entry> entries, std::vector<ClipboardEntry> clipboard)
      : version_(version), entries_(std::move(entries)), clipboard_(std::move(clipboard)) {}
  static ShelfFilePersistenceState read(const JsonDocument& document);
  // Archives the clipboard items and chooses the version by content.
  static ShelfFilePersistenceState built(std::vector<Entry> entries, const std::vector<ClipboardHistory::Item>& clipboardItems);

  std::int64_t version_;
  std::vector<Entry> entries_;
  std::vector<ClipboardEntry> clipboard_;
};

}  // namespace trovane
