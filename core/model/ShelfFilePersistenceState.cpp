/*
 * Converts the live shelf and clipboard history to a versioned JSON document and back. On the way
 * out, fromEntries and fromPersistedEntries both end in built(), which archives the clipboard and
 * picks the version; encoded() and encodeToFile() then share write(), so text and file have the
 * same layout. On the way in, decoded() and decodedFromFile() differ only in how they parse;
 * read() checks the version first and then takes either the current or the legacy form. Members
 * that are absent are left out when writing and accepted as absent when reading.
 */
#include "core/model/ShelfFilePersistenceState.h"

#include "core/model/JsonCoding.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

namespace trovane {

namespace {

using Entry = ShelfFilePersistenceState::Entry;
using ClipboardEntry = ShelfFilePersistenceState::ClipboardEntry;

// Large enough that writes are few, small enough to stay in the cache.
constexpr std::size_t encodingBufferSize = 256 * 1024;

// A close upper estimate of the encoded size, so the output is allocated once: Base64 takes four
// bytes for three, and each value carries some keys and punctuation.
std::size_t estimatedJsonSize(const ShelfScrapArchive& scrap) {
  std::size_t size = 16;
  for (const auto& item : scrap.items) {
    size += 24;
    for (const auto& representation : item.representations) {
      size += representation.type.size() + 32;
      // The extra eighth leaves room for escaped characters: 800 bytes count as 900. Text that
      // needs more escapes only makes the output string grow once more.
      if (representation.string) size += representation.string->size() + representation.string->size() / 8;
      // Rounds up to whole groups of three: 10 bytes make (10 + 2) / 3 = 4 groups, so 16
      // characters.
      if (representation.data) size += (representation.data->size() + 2) / 3 * 4;
      if (representation.strings) {
        for (const auto& text : *representation.strings) size += text.size() + text.size() / 8 + 3;
      }
    }
  }
  return size;
}

// Optional members are written only when set, which is how readEntry tells an absent value from a
// present one. The id is written unconditionally, since readEntry requires it.
void writeEntry(JsonWriter& writer, const Entry& entry) {
  writer.beginObject();
  writer.key("id").uuid(entry.id);
  if (entry.reference) {
    writer.key("reference");
    entry.reference->write(writer);
  }
  if (entry.scrap) {
    writer.key("scrap");
    entry.scrap->write(writer);
  }
  if (entry.pinnedAt) writer.key("pinnedAt").date(*entry.pinnedAt);
  writer.endObject();
}

Entry readEntry(const JsonReader& reader) {
  Entry entry;
  entry.id = reader.member("id").uuid();
  if (const auto reference = reader.optionalMember("reference")) entry.reference = FileReference::read(*reference);
  if (const auto scrap = reader.optionalMember("scrap")) entry.scrap = ShelfScrapArchive::read(*scrap);
  if (const auto pinnedAt = reader.optionalMember("pinnedAt")) entry.pinnedAt = pinnedAt->date();
  // A scrap counts only if it yields an item, so an entry with an empty scrap and no reference is
  // rejected. With a reference, the scrap's content does not matter. The error ends the reading of
  // the whole document, not just of this entry.
  if (!entry.reference && !(entry.scrap && entry.scrap->yieldsAnyItem())) {
    reader.corruptedAt("reference", "Shelf entry carries neither a file reference nor a readable scrap");
  }
  return entry;
}

// The legacy form: absolute paths only. A relative path is refused, never resolved against the
// working folder.
Entry legacyEntry(const JsonReader& reader) {
  const std::string path = reader.takeString();
  if (path.empty() || path.front() != '/') reader.corrupted("Stored file path is not absolute");
  const auto url = Url::fileUrl(path);
  if (!url || !url->isLocalFileUrl()) reader.corrupted("Stored file path is not a local file path");
  // The legacy form has no ids, so each read makes new ones, and reading the same document twice
  // gives states that do not compare equal. The reference is built from the path alone, without
  // looking at the file.
  return Entry{Uuid::random(), FileReference(url->standardized()), std::nullopt, std::nullopt};
}

}  // namespace

UnsupportedShelfStateVersion::UnsupportedShelfStateVersion(std::int64_t version, std::int64_t supportedVersion)
    : std::runtime_error("The shelf state has version " + std::to_string(version) + ", newer than the supported version " +
                         std::to_string(supportedVersion)),
      version_(version),
      supportedVersion_(supportedVersion) {}

// Shared last step of fromEntries and fromPersistedEntries. The entries pass through unchanged;
// only the clipboard items are archived here, keeping their order and ids.
ShelfFilePersistenceState ShelfFilePersistenceState::built(std::vector<Entry> entries,
                                                           const std::vector<ClipboardHistory::Item>& clipboardItems) {
  std::vector<ClipboardEntry> clipboard;
  clipboard.reserve(clipboardItems.size());
  for (const auto& item : clipboardItems) {
    if (auto archive = ShelfScrapArchive::archiving(item.snapshot)) clipboard.push_back({item.id, std::move(*archive)});
  }
  // The version follows what is stored, not what was live.
  std::int64_t version = 2;
  // Tested first because a pin needs the highest version: a pinned scrap entry gives 4, not 3. A
  // clipboard item that could not be archived is already gone and does not raise the version, so
  // unpinned file entries beside it still give 2.
  if (std::any_of(entries.begin(), entries.end(), [](const Entry& entry) { return entry.pinnedAt.has_value(); })) {
    version = 4;
  } else if (!clipboard.empty() ||
             std::any_of(entries.begin(), entries.end(), [](const Entry& entry) { return entry.scrap.has_value(); })) {
    version = 3;
  }
  return ShelfFilePersistenceState(version, std::move(entries), std::move(clipboard));
}

ShelfFilePersistenceState ShelfFilePersistenceState::fromEntries(const std::vector<ShelfEntry>& entries,
                                                                 const std::vector<ClipboardHistory::Item>& clipboardItems) {
  std::vector<Entry> stored;
  stored.reserve(entries.size());
  for (const auto& entry : entries) {
    // The reference wins over the snapshot: for a file entry the snapshot is not stored, and
    // restoring rebuilds it from a URL. The source state is not stored either, as Entry has no
    // place for it.
    if (entry.reference) {
      stored.push_back({entry.id, entry.reference, std::nullopt, entry.pinnedAt});
    } else if (auto archive = ShelfScrapArchive::archiving(entry.snapshot)) {
      stored.push_back({entry.id, std::nullopt, std::move(*archive), entry.pinnedAt});
    }
  }
  return built(std::move(stored), clipboardItems);
}

ShelfFilePersistenceState ShelfFilePersistenceState::fromPersistedEntries(
    std::vector<Entry> persistedEntries, const std::vector<ClipboardHistory::Item>& clipboardItems) {
  return built(std::move(persistedEntries), clipboardItems);
}

ShelfFilePersistenceState ShelfFilePersistenceState::fromFileURLs(const std::vector<Url>& fileURLs) {
  std::vector<ShelfEntry> entries;
  entries.reserve(fileURLs.size());
  for (const auto& url : fileURLs) entries.emplace_back(Uuid::random(), url);
  return fromEntries(entries, {});
}

std::vector<Url> ShelfFilePersistenceState::fileURLs() const {
  std::vector<Url> urls;
  for (const auto& entry : entries_) {
    // Entries stored as scraps are skipped, so the result can be shorter than entries() and its
    // positions do not match.
    if (entry.reference) urls.push_back(entry.reference->lastKnownURL);
  }
  return urls;
}

void ShelfFilePersistenceState::write(JsonWriter& writer) const {
  writer.beginObject();
  writer.key("version").integer(version_);
  writer.key("entries").beginArray();
  for (const auto& entry : entries_) writeEntry(writer, entry);
  writer.endArray();
  // An empty history leaves the key out altogether; read() turns the missing key back into an
  // empty list.
  if (!clipboard_.empty()) {
    writer.key("clipboard").beginArray();
    for (const auto& entry : clipboard_) {
      writer.beginObject().key("id").uuid(entry.id).key("scrap");
      entry.scrap.write(writer);
      writer.endObject();
    }
    writer.endArray();
  }
  writer.endObject();
}

std::string ShelfFilePersistenceState::encoded() const {
  std::size_t estimate = 64;
  // The estimate only sets the first allocation and does not limit the output. A document with one
  // file entry and no clipboard reserves 64 + 512 = 576 bytes.
  for (const auto& entry : entries_) estimate += 512 + (entry.scrap ? estimatedJsonSize(*entry.scrap) : 0);
  for (const auto& entry : clipboard_) estimate += 64 + estimatedJsonSize(entry.scrap);
  std::string out;
  out.reserve(estimate);
  JsonWriter writer(out);
  write(writer);
  return out;
}

void ShelfFilePersistenceState::encodeToFile(int fileDescriptor) const {
  JsonWriter writer(encodingBufferSize, [fileDescriptor](std::string_view bytes) {
    // write() may take fewer bytes than offered, so the loop goes on with the rest: if 600 of 1000
    // bytes are taken, the next turn offers the remaining 400.
    while (!bytes.empty()) {
      const ssize_t written = ::write(fileDescriptor, bytes.data(), bytes.size());
      if (written < 0) {
        // A signal interrupted the call before anything was written, so the same bytes are offered
        // again.
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(), "write");
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  });
  write(writer);
  writer.finish();
}

ShelfFilePersistenceState ShelfFilePersistenceState::read(const JsonDocument& root) {
  const JsonReader document(root);

  // A newer release's document is refused before anything else is read.
  std::optional<std::int64_t> storedVersion;
  // A missing version is not an error; the form is then recognized by its members alone.
  if (const auto version = document.optionalMember("version")) storedVersion = version->integer();
  if (storedVersion && *storedVersion > supportedVersion) throw UnsupportedShelfStateVersion(*storedVersion, supportedVersion);

  // No list is sized ahead from the document: its length says nothing of what its members hold.
  std::vector<Entry> entries;
  // The presence of "entries" selects the current form. If both "entries" and "filePaths" are
  // there, the latter is not looked at.
  if (const auto entriesReader = document.optionalMember("entries")) {
    entriesReader->forEachElement([&](const JsonReader& reader) { entries.push_back(readEntry(reader)); });
    std::vector<ClipboardEntry> clipboard;
    if (const auto clipboardReader = document.optionalMember("clipboard")) {
      clipboardReader->forEachElement([&](const JsonReader& reader) {
        const Uuid id = reader.member("id").uuid();
        clipboard.push_back({id, ShelfScrapArchive::read(reader.member("scrap"))});
      });
    }
    // The stored version is kept as it is and not chosen anew by content, so a read document may
    // carry a different number from the one built() would give for the same entries. Without a
    // stored number it counts as 2.
    return ShelfFilePersistenceState(storedVersion.value_or(2), std::move(entries), std::move(clipboard));
  }

  // Here "filePaths" is required, so a document with neither list is refused rather than read as
  // an empty shelf. The result is version 1 whatever number was stored.
  document.member("filePaths").forEachElement([&](const JsonReader& reader) { entries.push_back(legacyEntry(reader)); });
  return ShelfFilePersistenceState(1, std::move(entries), {});
}

namespace {

// Running out of memory while reading is one more way for a document not to read.
template <typename Read>
ShelfFilePersistenceState readingWithinMemory(Read read) {
  // Only the two allocation failures are translated. Other exceptions, such as
  // UnsupportedShelfStateVersion, JsonDecodingError and the std::system_error of a failed mapping,
  // pass through unchanged, so callers can tell them apart.
  try {
    return read();
  } catch (const std::bad_alloc&) {
    throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "", "There was not enough memory to read the document");
  } catch (const std::length_error&) {
    throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "", "There was not enough memory to read the document");
  }
}

}  // namespace

ShelfFilePersistenceState ShelfFilePersistenceState::decoded(std::string_view json) {
  // Parsing happens inside the lambda, so running out of memory in the parser is translated as
  // well as in read().
  return readingWithinMemory([&] { return read(JsonDocument::parse(json, documentLimits())); });
}

ShelfFilePersistenceState ShelfFilePersistenceState::decodedFromFile(int fileDescriptor) {
  return readingWithinMemory([&] { return read(JsonDocument::parseFile(fileDescriptor, documentLimits())); });
}

}  // namespace trovane
