/*
 * Keeps the shelf and clipboard document on disk and decides, from what a read finds, whether
 * later writes may touch it. Reads go through one function that sorts the outcome into five cases;
 * restore and the clipboard save each act on them differently. Two flags carry the decision on:
 * one stops all writing, the other asks the next shelf save to move the file away first. Restore
 * has to run before the first save, because a shelf save does not read the file and would replace
 * a newer document. Write failures come back as reports, not exceptions.
 */
#include "app/shelf/ShelfStateFile.h"

#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/RegularFileReader.h"
#include "platform/posix/SetAsideRename.h"
#include "platform/posix/XdgBaseDirectories.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace trovane {

namespace {

namespace fs = std::filesystem;

// Callers pass errno as an argument, so it is copied before building the exception can change it.
[[noreturn]] void fail(int error, const char* what) { throw std::system_error(error, std::generic_category(), what); }

std::optional<fs::path> passwordDatabaseHome() {
  // sysconf answers -1 when the system names no limit; 16384 bytes are used then.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry is not an error for getpwuid_r: it returns 0 and leaves the result
  // null, so both are checked.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
  if (found->pw_dir == nullptr || found->pw_dir[0] != '/') return std::nullopt;
  // The entry's strings live in the local buffer, so the path must copy the folder name before
  // returning.
  return fs::path(found->pw_dir);
}

// Makes one folder private whatever the umask; an existing one is tightened when it is a real
// folder of this user (a link is left to whoever made it).
void makePrivateFolder(const fs::path& folder) {
  // The umask can take bits away from the mode given to mkdir, so the chmod sets exactly 0700
  // afterwards.
  if (::mkdir(folder.c_str(), S_IRWXU) == 0) {
    if (::chmod(folder.c_str(), S_IRWXU) != 0) fail(errno, "chmod folder");
    return;
  }
  if (errno != EEXIST) fail(errno, "mkdir");
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0) fail(errno, "lstat folder");
  // The lstat above describes a link itself, so a link fails the folder test. The mask includes
  // the setuid, setgid and sticky bits: 02700 is reset to 0700, while an exact 0700 needs no call.
  if (S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 07777) != S_IRWXU) {
    if (::chmod(folder.c_str(), S_IRWXU) != 0) fail(errno, "chmod folder");
  }
}

LocalizedText keptInPlaceText() { return LocalizedText("저장된 선반 목록을 읽지 못했습니다 — 원본 파일은 보존됩니다."); }
LocalizedText newerDocumentText() { return LocalizedText("더 새로운 Trovane이 저장한 선반 목록이라 건드리지 않고 두었습니다."); }

}  // namespace

std::optional<fs::path> ShelfStateFile::defaultPath(const Environment& environment, const TrovaneAppIdentity& identity) {
  std::optional<fs::path> dataHome = XdgBaseDirectories::dataHome(environment);
  if (!dataHome) {
    const auto home = passwordDatabaseHome();
    if (!home) return std::nullopt;
    dataHome = *home / ".local" / "share";
  }
  return *dataHome / identity.applicationSupportFolderName() / fileName;
}

std::vector<fs::path> ShelfStateFile::removeStaleTemporaryFiles(std::chrono::system_clock::time_point now) const {
  try {
    return AtomicFileWriter::removeStaleTemporaryFiles(path_, now);
  } catch (const std::system_error&) {
    return {};  // nothing to lose: they are removed at a later start
  }
}

// Only classifies and never changes the file or the flags; the callers decide what follows. The
// split between passing and permanent read failures matters most, since restore renames the file
// for the second kind and leaves it in place for the first.
ShelfStateFile::Loaded ShelfStateFile::load() const {
  auto file = RegularFileReader::read(path_, ShelfFilePersistenceState::maximumDocumentByteCount,
                                      RegularFileReader::Links::refuse);
  Loaded loaded;
  switch (file.status) {
    case RegularFileReader::Status::missing:
      loaded.found = Found::missing;
      return loaded;
    case RegularFileReader::Status::failedTransiently:
      loaded.found = Found::unavailable;
      loaded.problem = file.reason();
      return loaded;
    case RegularFileReader::Status::notRegularFile:
    case RegularFileReader::Status::tooLarge:
    case RegularFileReader::Status::failedPermanently:
      loaded.found = Found::unreadable;
      loaded.problem = file.reason();
      return loaded;
    case RegularFileReader::Status::read:
      break;
  }
  // Decoded from the bytes read, never from a mapping, which a file cut short while it is read
  // would turn into a crash.
  try {
    loaded.document = ShelfFilePersistenceState::decoded(file.bytes);
    loaded.found = Found::document;
  } catch (const UnsupportedShelfStateVersion& error) {
    // This handler stands before the general one so that a newer document is not classed as
    // unreadable, which would make restore rename it.
    loaded.found = Found::newer;
    loaded.problem = error.what();
  } catch (const std::exception& error) {
    loaded.found = Found::unreadable;
    loaded.problem = error.what();
  }
  return loaded;
}

ShelfStateFile::Restored ShelfStateFile::restore() {
  Restored restored;
  Loaded loaded = load();
  switch (loaded.found) {
    case Found::document:
      restored.document = std::move(loaded.document);
      break;
    case Found::missing:
      break;
    case Found::newer:
      preservesOnDiskState_ = true;
      restored.reports.push_back({"", newerDocumentText()});
      break;
    case Found::unreadable:
      // Gives two reports: this one, for the log only, says why the file was unusable; the next
      // says what became of it. If the move succeeds the path is free and later saves work
      // normally.
      restored.reports.push_back({"Trovane could not restore shelf state: " + loaded.problem, std::nullopt});
      restored.reports.push_back(quarantineUnreadableStateFile());
      break;
    case Found::unavailable:
      // Says nothing about the file: it stays, and nothing overwrites it.
      preservesOnDiskState_ = true;
      restored.reports.push_back({"Trovane could not restore shelf state: " + loaded.problem, keptInPlaceText()});
      break;
  }
  return restored;
}

ShelfStateFile::Report ShelfStateFile::quarantineUnreadableStateFile() {
  fs::path target = path_;
  // Appending to the path extends the file name and adds no folder level, giving
  // "shelf-files.json.unreadable-" and a UUID beside the original. The random part keeps files set
  // aside earlier from sharing the name.
  target += ".unreadable-" + Uuid::random().uuidString();
  const auto moved = SetAsideRename::move(path_, target);
  if (moved.moved) {
    protectsUnreadableFile_ = false;
    return {"", LocalizedText::format("저장된 선반 목록을 읽지 못해 '{0}'로 보존해 두었습니다.", target.filename().string())};
  }
  // The unreadable file is still at the path, so every later save must return before writing.
  preservesOnDiskState_ = true;
  return {std::string("Trovane could not set the unreadable shelf state aside: ") + moved.failedCall + ": " +
              std::strerror(moved.error),
          keptInPlaceText()};
}

void ShelfStateFile::makeFolder() const {
  const fs::path folder = path_.parent_path();
  std::vector<fs::path> missing;
  // Walks up from the folder to the nearest ancestor that exists, collecting the missing ones
  // deepest first. With only /home/u present, /home/u/.local/share/app collects app, share,
  // .local. stat follows links, so a linked ancestor counts as existing.
  for (fs::path at = folder; !at.empty() && at != at.root_path(); at = at.parent_path()) {
    struct stat status {};
    if (::stat(at.c_str(), &status) == 0) break;
    if (errno != ENOENT) fail(errno, "stat folder");
    missing.push_back(at);
  }
  // Reverse order creates parents before children: .local, share, app, each one private.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) makePrivateFolder(*it);
  // With nothing to create, the folder itself is still checked and tightened; its existing
  // ancestors are left as they are.
  if (missing.empty()) makePrivateFolder(folder);
}

void ShelfStateFile::writeOrRemove(const ShelfFilePersistenceState& document) const {
  // With nothing to keep, the file is removed instead of written empty. A path that is already
  // gone, or whose parent is not a folder, counts as removed.
  if (document.entries().empty() && document.clipboard().empty()) {
    // unlink removes a link itself, never what it points at.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) fail(errno, "unlink");
    return;
  }
  // Must come before the write, which needs the folder to exist.
  makeFolder();
  AtomicFileWriter::write(path_, [&document](int fd) { document.encodeToFile(fd); });
}

std::vector<ShelfStateFile::Report> ShelfStateFile::save(const std::vector<ShelfEntry>& entries,
                                                         const std::vector<ClipboardHistory::Item>& clipboardItems) {
  std::vector<Report> reports;
  // Returns no report: the user was told when the flag was set, and repeating it at each save
  // would add nothing.
  if (preservesOnDiskState_) return reports;
  if (protectsUnreadableFile_) {
    struct stat status {};
    // The file may have gone since the clipboard save saw it; only ENOENT proves that, so after
    // other lstat errors the move is still tried.
    if (::lstat(path_.c_str(), &status) == 0 || errno != ENOENT) reports.push_back(quarantineUnreadableStateFile());
    protectsUnreadableFile_ = false;
    // A failed move has just frozen writing, and going on would overwrite the file that could not
    // be moved.
    if (preservesOnDiskState_) return reports;
  }
  try {
    writeOrRemove(ShelfFilePersistenceState::fromEntries(entries, clipboardItems));
  } catch (const std::exception& error) {
    // No flag is set here, so the next save tries again with the whole document.
    reports.push_back({std::string("Trovane could not save shelf state: ") + error.what(),
                       LocalizedText("선반 목록을 저장하지 못했습니다 — 재시작하면 최근 변경이 빠질 수 있습니다.")});
  }
  return reports;
}

std::vector<ShelfStateFile::Report> ShelfStateFile::saveClipboardItems(const std::vector<ClipboardHistory::Item>& clipboardItems) {
  std::vector<Report> reports;
  if (preservesOnDiskState_) return reports;
  // Read afresh each time, because the shelf entries come from the file and not from the live
  // shelf: shelf changes not yet saved stay out of this write.
  Loaded loaded = load();
  std::vector<ShelfFilePersistenceState::Entry> stored;
  switch (loaded.found) {
    case Found::document:
      stored = loaded.document->entries();
      break;
    // No entries are stored then, so the document holds the clipboard history alone, or the
    // removal branch runs if that is empty too.
    case Found::missing:
      break;
    case Found::newer:
      preservesOnDiskState_ = true;
      reports.push_back({"", newerDocumentText()});
      return reports;
    case Found::unreadable:
    case Found::unavailable:
      // Only a file that is unreadable for good is set aside by the next shelf save.
      if (loaded.found == Found::unreadable) protectsUnreadableFile_ = true;
      // Returning here leaves the file untouched. Writing on would replace the shelf entries that
      // could not be read with an empty list.
      reports.push_back({"Trovane could not read shelf state for a clipboard save: " + loaded.problem,
                         LocalizedText("클립보드 기록을 저장하지 못했습니다 — 기존 선반 저장본을 보호하는 중입니다.")});
      return reports;
  }
  try {
    writeOrRemove(ShelfFilePersistenceState::fromPersistedEntries(std::move(stored), clipboardItems));
  } catch (const std::exception& error) {
    reports.push_back({std::string("Trovane could not save clipboard history: ") + error.what(),
                       LocalizedText("클립보드 기록을 저장하지 못했습니다 — 재시작하면 최근 복사가 빠질 수 있습니다.")});
  }
  return reports;
}

}  // namespace trovane
