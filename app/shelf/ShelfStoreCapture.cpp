/*
 * Rows of a snapshot are sorted into those that would become entries, those refused and those
 * missing, by replaying the duplicate and room rules on private copies of the shelf's URLs and
 * room. Entries are made for the first group at once; the other rows stay as text in one buffer,
 * addressed by end offsets. A sorted list of URL hashes and row numbers then answers how many rows
 * match given URLs. Rows are numbered without gaps after missing files are taken out, and the
 * offsets, the index and the captured entries all rely on that numbering.
 */
#include "app/shelf/ShelfStoreCapture.h"

#include "foundation/Uuid.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>

namespace trovane {

namespace {

std::uint64_t hashOf(const Url& url) { return std::hash<std::string_view>{}(url.absoluteString()); }

bool contains(const std::vector<Url>& urls, const Url& url) { return std::find(urls.begin(), urls.end(), url) != urls.end(); }

}  // namespace

ShelfStoreCapture ShelfStoreCapture::capturing(const PasteboardSnapshot& snapshot, const Shelf& shelf,
                                               const FileSystem& fileSystem, const Bookmarks& bookmarks) {
  return capturing(snapshot, shelf, fileSystem, bookmarks, false);
}

ShelfStoreCapture ShelfStoreCapture::capturingDrop(const PasteboardSnapshot& snapshot, const Shelf& shelf,
                                                   const FileSystem& fileSystem, const Bookmarks& bookmarks,
                                                   std::size_t leftOutRows, std::size_t missingRows) {
  ShelfStoreCapture capture = capturing(snapshot, shelf, fileSystem, bookmarks, true);
  capture.leftOutRows_ = leftOutRows;
  // Added to, not assigned: the capture has already counted the missing files it met itself.
  capture.missingRows_ += missingRows;
  return capture;
}

bool ShelfStoreCapture::namesMissingFile(const Url& url, const FileSystem& fileSystem) {
  const int error = fileSystem.linkStatus(url.path()).error;
  // Other errors, such as EACCES, give false, so a file that merely cannot be looked at keeps its
  // row.
  return error == ENOENT || error == ENOTDIR;
}

ShelfStoreCapture ShelfStoreCapture::capturing(const PasteboardSnapshot& snapshot, const Shelf& shelf,
                                               const FileSystem& fileSystem, const Bookmarks& bookmarks,
                                               bool leavesOutMissingFiles) {
  ShelfStoreCapture capture;
  capture.snapshot_ = snapshot;
  // The counts and the title are read again on the shelf's thread: worked out here, once.
  snapshot.summarize();
  std::vector<Url> taken = shelf.fileURLs;
  std::size_t room = shelf.room;
  // The shelf's own rule, played against the shelf as it is now: a row becomes an entry unless
  // its file is there already (or came with an earlier row) or the shelf is full. False for a
  // row that would have become one but whose file is missing: it is no row.
  const auto consider = [&](std::size_t row, const std::optional<Url>& url) {
    // The file system is asked last, after the tests that need only memory, so a row that is a
    // duplicate or finds no room costs no file access.
    if (room > 0 && url && !contains(taken, *url) && leavesOutMissingFiles && namesMissingFile(*url, fileSystem)) {
      ++capture.missingRows_;
      return false;
    }
    // Refused and duplicate rows are indexed as well, because rowsAmong has to count them. A
    // missing row returned above and leaves no trace in the index.
    if (url) capture.index_.emplace_back(hashOf(*url), row);
    if (room == 0 || (url && contains(taken, *url))) return true;
    // rowSnapshot reads either isSingleRow_ or the URL buffer, so the caller must have set the
    // flag or appended the row's text before this point.
    capture.captured_.emplace_back(row, ShelfEntry::capturing(Uuid::random(), capture.rowSnapshot(row), fileSystem, bookmarks));
    if (url) taken.push_back(*url);
    --room;
    return true;
  };
  // A snapshot without a file URL also comes here: its row has no URL, so it is neither a
  // duplicate nor missing and is captured whenever there is room.
  if (snapshot.fileURLCount() < 2) {
    capture.isSingleRow_ = true;
    capture.singleRowIsMissing_ = !consider(0, capture.standardizedFileURL(0));
  } else {
    const std::vector<Url> urls = snapshot.fileURLs();
    std::size_t length = 0;
    for (const auto& url : urls) length += url.absoluteString().size();
    capture.urlText_.reserve(length);
    capture.urlEnds_.reserve(urls.size());
    capture.index_.reserve(urls.size());
    for (const auto& url : urls) {
      const std::size_t row = capture.urlEnds_.size();
      capture.urlText_.append(url.absoluteString());
      capture.urlEnds_.push_back(capture.urlText_.size());
      if (!consider(row, url.standardized())) {
        // The row is taken back so that the next one gets its number. With texts of 20, 30 and 25
        // characters and the second file missing, the ends go 20, 50, back to 20, then 45.
        capture.urlEnds_.pop_back();
        capture.urlText_.resize(capture.urlEnds_.empty() ? 0 : capture.urlEnds_.back());
      }
    }
  }
  // rowsAmong searches this list by bisection, which needs the order of hash and then row.
  std::sort(capture.index_.begin(), capture.index_.end());
  return capture;
}

std::string_view ShelfStoreCapture::urlText(std::size_t row) const {
  // With ends 20 and 45, row 1 starts at 20 and is 25 long. The row must be below the number of
  // ends.
  const std::size_t start = row == 0 ? 0 : urlEnds_[row - 1];
  return std::string_view(urlText_).substr(start, urlEnds_[row] - start);
}

PasteboardSnapshot ShelfStoreCapture::rowSnapshot(std::size_t row) const {
  if (isSingleRow_) return snapshot_;
  // The texts came from parsed URLs.
  return PasteboardSnapshot(*Url::parse(urlText(row)));
}

std::optional<Url> ShelfStoreCapture::standardizedFileURL(std::size_t row) const {
  if (isSingleRow_) {
    const auto url = snapshot_.firstFileURL();
    if (!url) return std::nullopt;
    return url->standardized();
  }
  return Url::parse(urlText(row))->standardized();
}

std::optional<ShelfEntry> ShelfStoreCapture::takeEntry(std::size_t row) {
  const auto found = std::lower_bound(captured_.begin(), captured_.end(), row,
                                      [](const auto& captured, std::size_t wanted) { return captured.first < wanted; });
  if (found == captured_.end() || found->first != row) return std::nullopt;
  // The pair stays with an empty entry, so a second call for the row gives none while
  // capturedCount remains the same.
  return std::exchange(found->second, std::nullopt);
}

ShelfEntry ShelfStoreCapture::captureEntry(std::size_t row, const FileSystem& fileSystem, const Bookmarks& bookmarks) const {
  return ShelfEntry::capturing(Uuid::random(), rowSnapshot(row), fileSystem, bookmarks);
}

std::size_t ShelfStoreCapture::rowsAmong(std::size_t first, const std::vector<Url>& urls) const {
  std::size_t count = 0;
  for (const auto& url : urls) {
    const std::uint64_t hash = hashOf(url);
    // Searching for the hash together with first lands on the earliest matching row that is not
    // before first, so lower rows with the same hash are skipped.
    auto at = std::lower_bound(index_.begin(), index_.end(), std::pair{hash, first});
    for (; at != index_.end() && at->first == hash; ++at) {
      // Equal hashes are compared as URLs.
      if (standardizedFileURL(at->second) == url) ++count;
    }
  }
  return count;
}

}  // namespace trovane
