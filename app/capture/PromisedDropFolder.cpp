/*
 * Makes a private folder for each promised drop, reports what a sender has put there, and keeps a
 * mark file beside the folder while its contents are owed to the shelf. Paths are the state shared
 * between calls: the mark on disk carries a drop from one run to the next. Directory reading goes
 * through one helper that spends a caller's budget, so a look through nested folders shares a
 * single limit. Making, writing and marking throw on failure, while listing answers with what it
 * could read and cleanup stays silent.
 */
#include "app/capture/PromisedDropFolder.h"

#include "core/concurrency/WithoutBlockingCooperativePool.h"
#include "foundation/Uuid.h"
#include "platform/posix/XdgBaseDirectories.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovane {
namespace {

// Takes the error as an argument because errno may be overwritten by the calls made between the
// failure and the throw, including the string building for `what`.
[[noreturn]] void throwErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

void makeFolder(const std::filesystem::path& folder, bool mayExist) {
  if (::mkdir(folder.c_str(), 0700) == 0) return;
  const int error = errno;
  // An existing path is accepted only when it leads to a directory. `stat` follows links, so a
  // parent folder that is a symbolic link to a directory passes; a regular file there becomes
  // ENOTDIR rather than EEXIST.
  if (error == EEXIST && mayExist) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return;
    throwErrno(ENOTDIR, "mkdir " + folder.string());
  }
  throwErrno(error, "mkdir " + folder.string());
}

std::int64_t modificationNs(const struct stat& status) {
  // The seconds are widened before the multiplication so that it is done in 64 bits. 5 s and 20 ns
  // give 5,000,000,020.
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// The names in an open folder with their status, links not followed; takes the descriptor. Stops
// once `budget` is spent.
std::vector<std::pair<std::string, struct stat>> readFolder(int descriptor, std::size_t& budget) {
  std::vector<std::pair<std::string, struct stat>> found;
  // From here the stream owns the descriptor and `closedir` closes it, so callers that need the
  // folder afterwards duplicate the descriptor first.
  DIR* directory = ::fdopendir(descriptor);
  if (directory == nullptr) {
    ::close(descriptor);
    return found;
  }
  while (budget > 0) {
    const dirent* entry = ::readdir(directory);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Spent before the status is read, so an entry that vanishes in between still counts and the
    // number of entries examined stays bounded.
    --budget;
    struct stat status {};
    if (::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    found.emplace_back(name, status);
  }
  ::closedir(directory);
  return found;
}

// Adds what a folder holds, all the way down, to `arrival`, within `budget`.
void addContents(int parent, const std::string& name, PromisedDropFolder::Arrival& arrival, std::size_t& budget) {
  const int descriptor = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return;
  // `readFolder` closes `descriptor`, and the children are opened relative to this duplicate. If
  // it cannot be made, the direct children are still counted but not entered.
  const int again = ::dup(descriptor);
  const auto contents = readFolder(descriptor, budget);
  for (const auto& [childName, status] : contents) {
    ++arrival.items;
    // A change deep inside shows in the top folder's arrival, because a directory's own
    // modification time does not move when a file below it merely grows.
    arrival.newestModificationNs = std::max(arrival.newestModificationNs, modificationNs(status));
    if (S_ISREG(status.st_mode)) arrival.bytes += static_cast<std::uint64_t>(status.st_size);
    if (S_ISDIR(status.st_mode) && again >= 0) addContents(again, childName, arrival, budget);
  }
  if (again >= 0) ::close(again);
}

}  // namespace

std::vector<PromisedDropFolder::Arrival> PromisedDropFolder::arrivals(const std::filesystem::path& folder) {
  std::vector<Arrival> found;
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return found;
  const int again = ::dup(descriptor);
  std::size_t budget = maximumLookedAtItems;
  // The top level is read in full before any folder is entered. With 1000 files and one folder
  // here, 1001 of the 1024 are spent and 23 remain for everything inside that folder.
  for (const auto& [name, status] : readFolder(descriptor, budget)) {
    const bool isFolder = S_ISDIR(status.st_mode);
    if ((!isFolder && !S_ISREG(status.st_mode)) || !isSafeName(name)) continue;
    // A folder starts at 0 bytes, since its own size says nothing about what was delivered;
    // `addContents` adds the regular files' sizes.
    Arrival arrival{name, isFolder, isFolder ? 0 : static_cast<std::uint64_t>(status.st_size), 0, modificationNs(status)};
    if (isFolder && again >= 0) addContents(again, name, arrival, budget);
    found.push_back(std::move(arrival));
  }
  if (again >= 0) ::close(again);
  // `readdir` promises no order, and a stable one lets successive looks be compared as whole
  // lists.
  std::sort(found.begin(), found.end(), [](const Arrival& a, const Arrival& b) { return a.name < b.name; });
  return found;
}

std::optional<std::filesystem::path> PromisedDropFolder::forLaunch(
    const Environment& environment, const TrovaneAppIdentity& identity,
    const std::optional<std::filesystem::path>& qaStateRoot) {
  if (qaStateRoot) return *qaStateRoot / folderName;
  const auto dataHome = XdgBaseDirectories::dataHome(environment);
  if (!dataHome) return std::nullopt;
  return *dataHome / identity.applicationSupportFolderName() / folderName;
}

std::filesystem::path PromisedDropFolder::make(const std::filesystem::path& root) {
  if (!root.is_absolute()) throwErrno(EINVAL, "drop folder root is not absolute");
  std::filesystem::path partial;
  for (const auto& component : root) {
    partial /= component;
    // For "/a/b" the components are "/", "a" and "b": the root is skipped, then "/a" and "/a/b"
    // are made in turn, parents first.
    if (partial == partial.root_path()) continue;
    makeFolder(partial, true);
  }
  const auto folder = root / Uuid::random().uuidString();
  // Here an existing folder is an error, so a drop never shares a folder with another.
  makeFolder(folder, false);
  return folder;
}

std::filesystem::path PromisedDropFolder::makeWithin(const std::filesystem::path& root, std::chrono::milliseconds bound,
                                                   const Maker& make) {
  // Whichever of the waiter and the maker comes second decides: a folder made in time is used,
  // one made after the waiter gave up is removed by its maker.
  enum class Turn { waiting, made, givenUp };
  // Shared because the maker can still be running after this call has thrown; for the same reason
  // the lambda captures copies.
  const auto turn = std::make_shared<std::atomic<Turn>>(Turn::waiting);
  auto folder = withoutBlockingCooperativePool(QualityOfService::userInitiated, [root, make, turn] {
    auto made = make(root);
    if (turn->exchange(Turn::made) == Turn::givenUp) removeIfEmpty(made);
    return made;
  });
  // A timeout alone is not decisive. If the exchange answers `made`, the folder appeared just
  // after the wait ended and is used; if it answers `waiting`, the maker will later see `givenUp`
  // and remove its folder.
  if (folder.wait_for(bound) != std::future_status::ready && turn->exchange(Turn::givenUp) == Turn::waiting) {
    throwErrno(ETIMEDOUT, "the data folder did not answer");
  }
  // Also rethrows here whatever `make` threw on the other thread.
  return folder.get();
}

bool PromisedDropFolder::isSafeName(std::string_view name) {
  if (name.empty() || name.size() > maximumNameBytes || name == "." || name == "..") return false;
  for (std::size_t index = 0; index < name.size(); ++index) {
    // Where plain char is signed, bytes from 0x80 up would be negative and fail the `< 0x20` test,
    // refusing every non-ASCII name.
    const auto byte = static_cast<unsigned char>(name[index]);
    if (byte == '/' || byte < 0x20 || byte == 0x7F) return false;
    // U+0080 to U+009F (the C1 controls, CSI among them) are 0xC2 0x80..0x9F in UTF-8.
    if (byte == 0xC2 && index + 1 < name.size()) {
      // U+009B, bytes C2 9B, is refused, while U+00A0, bytes C2 A0, passes.
      const auto next = static_cast<unsigned char>(name[index + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

int PromisedDropFolder::createFile(const std::filesystem::path& folder, std::string_view name) {
  if (!isSafeName(name)) throwErrno(EINVAL, "unsafe promised file name");
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) throwErrno(errno, "open " + folder.string());
  // The name is copied because a string_view need not end in a zero byte. Opening relative to
  // `directory` keeps the file in the folder just checked, even if the path is renamed meanwhile.
  const int file = ::openat(directory, std::string(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const int error = errno;
  ::close(directory);
  if (file < 0) throwErrno(error, "create promised file");
  return file;
}

void PromisedDropFolder::writeAndClose(int descriptor, const std::filesystem::path& path, std::string_view bytes) {
  int error = 0;
  for (std::size_t written = 0; written < bytes.size() && error == 0;) {
    // A write may take a part: if 4 of 10 bytes go, the next round offers the remaining 6. An
    // interrupted write leaves `written` as it was and is tried again.
    const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno != EINTR) error = errno;
    if (count > 0) written += static_cast<std::size_t>(count);
  }
  // EINVAL means that this kind of file cannot be synced, which is not a lost write. Later steps
  // record an error only when none came before, so the first cause is the one thrown.
  if (error == 0 && ::fsync(descriptor) != 0 && errno != EINVAL) error = errno;
  if (::close(descriptor) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    throwErrno(error, "write promised file");
  }
}

void PromisedDropFolder::removeIfEmpty(const std::filesystem::path& folder) noexcept {
  // rmdir removes only an empty folder: whatever a sender managed to write stays.
  ::rmdir(folder.c_str());
}

void PromisedDropFolder::discard(const std::filesystem::path& arrival) noexcept {
  // remove_all removes a symbolic link itself, never what it points to.
  std::error_code error;
  std::filesystem::remove_all(arrival, error);
  // If part of the arrival could not be removed, or another file lies beside it, the folder is not
  // empty and stays.
  removeIfEmpty(arrival.parent_path());
}

namespace {

std::filesystem::path takenMark(const std::filesystem::path& folder) {
  std::filesystem::path mark = folder;
  // `+=` appends text without a separator: "/d/AB" becomes "/d/AB.taken", a sibling. Inside the
  // folder the mark would count as an arrival and keep the folder from being empty. `folder` must
  // therefore have no trailing slash.
  mark += PromisedDropFolder::takenSuffix;
  return mark;
}

}  // namespace

void PromisedDropFolder::markTaken(const std::filesystem::path& folder) {
  const std::filesystem::path mark = takenMark(folder);
  // Without O_EXCL, marking a folder twice succeeds and leaves one mark.
  const int descriptor = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) throwErrno(errno, "mark promised drop taken");
  // On disk before the sender hears "taken": the mark must outlive an exit right after it.
  int error = 0;
  if (::fsync(descriptor) != 0 && errno != EINVAL) error = errno;
  ::close(descriptor);
  // Syncing the file does not by itself store its name; that belongs to the parent directory,
  // which is synced too. This step is best effort, and its failure does not fail the mark.
  const int parent = ::open(folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent >= 0) {
    (void)::fsync(parent);
    ::close(parent);
  }
  if (error != 0) {
    ::unlink(mark.c_str());
    throwErrno(error, "mark promised drop taken");
  }
}

void PromisedDropFolder::unmarkTaken(const std::filesystem::path& folder) noexcept { ::unlink(takenMark(folder).c_str()); }

std::vector<PromisedDropFolder::TakenFolder> PromisedDropFolder::takenFolders(const std::filesystem::path& root,
                                                                              std::int64_t markedBeforeNs) noexcept {
  std::vector<TakenFolder> found;
  const int descriptor = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return found;
  std::size_t budget = std::numeric_limits<std::size_t>::max();
  try {
    for (const auto& [name, status] : readFolder(descriptor, budget)) {
      // The mark file's modification time serves as the time of marking, since nothing is written
      // to it afterwards.
      if (!S_ISREG(status.st_mode) || !name.ends_with(takenSuffix) || modificationNs(status) >= markedBeforeNs) continue;
      // "AB.taken" yields `root`/"AB". Whether that folder still exists is not checked here;
      // `arrivals` answers empty for a missing one.
      found.push_back({root / name.substr(0, name.size() - takenSuffix.size()), modificationNs(status)});
    }
  } catch (const std::exception&) {
    // Out of memory: what was found so far is adopted, the rest at a later start.
  }
  std::sort(found.begin(), found.end(), [](const TakenFolder& a, const TakenFolder& b) { return a.folder < b.folder; });
  return found;
}

void PromisedDropFolder::removeEmptyFolders(const std::filesystem::path& root, std::int64_t changedBeforeNs) noexcept {
  const int descriptor = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return;
  const int again = ::dup(descriptor);
  if (again < 0) {
    ::close(descriptor);
    return;
  }
  std::size_t budget = std::numeric_limits<std::size_t>::max();
  for (const auto& [name, status] : readFolder(descriptor, budget)) {
    // Emptiness needs no test, because removing a directory that holds anything fails and leaves
    // it alone. A marked folder that is empty goes as well, while its mark, a regular file, stays.
    if (S_ISDIR(status.st_mode) && modificationNs(status) < changedBeforeNs) ::unlinkat(again, name.c_str(), AT_REMOVEDIR);
  }
  ::close(again);
}

}  // namespace trovane
