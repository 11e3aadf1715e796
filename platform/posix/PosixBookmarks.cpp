/*
 * Remembers a file by path and identity, and finds it again after it was moved or renamed.
 * Creating a bookmark reads the item's attributes and packs them into a small byte format;
 * resolving unpacks and checks those bytes, tries the stored path, and then walks a list of likely
 * folders. One entry budget is shared by all the folders of a search, so their order decides what
 * is found before it runs out. Both directions rely on PosixFileSystem forming volume and file
 * numbers in the same way, since the stored numbers are compared for equality.
 */
#include "platform/posix/PosixBookmarks.h"

#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/ProcessEnvironment.h"
#include "platform/posix/XdgBaseDirectories.h"
#include "platform/posix/XdgUserDirectories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_set>

namespace trovane {

namespace {

constexpr std::string_view magic = "TRVNBMK";
constexpr std::uint8_t formatVersion = 1;
// Applies to writing and reading alike, so a bookmark is not made with a path too long to be read
// back.
constexpr std::size_t maximumPathLength = 4096;
// How far below each searched place the search looks: its entries and its subfolders' entries.
constexpr int searchDepth = 1;

// What a bookmark remembers of its item.
struct Locator {
  std::string path;
  std::int64_t volume = 0;
  std::int64_t inode = 0;
  std::optional<Date> birth;
};

// Writes the lowest byte first: 0x1234 in 4 bytes becomes 34 12 00 00. `bytes` may be at most 8.
void appendInteger(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Takes the integer off the front of `in`; when too few bytes remain, `in` is left as it was.
std::optional<std::uint64_t> readInteger(std::span<const std::uint8_t>& in, int bytes) {
  if (in.size() < static_cast<std::size_t>(bytes)) return std::nullopt;
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  in = in.subspan(bytes);
  return value;
}

// Layout: 7 bytes of magic, 1 of version, 8 of volume, 8 of inode, 1 birth flag, 8 of birth time,
// 4 of path length, then the path. The fixed part is 37 bytes, so "/a/b.txt" gives 45. A change
// here needs the same change in `decoded` and a new version number.
std::vector<std::uint8_t> encoded(const Locator& locator) {
  std::vector<std::uint8_t> out(magic.begin(), magic.end());
  out.push_back(formatVersion);
  appendInteger(out, static_cast<std::uint64_t>(locator.volume), 8);
  appendInteger(out, static_cast<std::uint64_t>(locator.inode), 8);
  out.push_back(locator.birth ? 1 : 0);
  // The birth time is stored as the exact bits of the double, because `matches` compares it
  // without tolerance. The field is written even when unknown, which keeps the later offsets
  // fixed.
  appendInteger(out, locator.birth ? std::bit_cast<std::uint64_t>(locator.birth->secondsSinceReferenceDate) : 0, 8);
  appendInteger(out, locator.path.size(), 4);
  out.insert(out.end(), locator.path.begin(), locator.path.end());
  return out;
}

std::optional<Locator> decoded(std::span<const std::uint8_t> in) {
  // The extra byte guarantees that the version can be read after the magic is removed.
  if (in.size() < magic.size() + 1 || !std::equal(magic.begin(), magic.end(), in.begin())) return std::nullopt;
  in = in.subspan(magic.size());
  if (in.front() != formatVersion) return std::nullopt;
  in = in.subspan(1);
  Locator locator;
  const auto volume = readInteger(in, 8);
  const auto inode = readInteger(in, 8);
  const auto hasBirth = readInteger(in, 1);
  const auto birth = readInteger(in, 8);
  const auto length = readInteger(in, 4);
  // The reads above may fail one by one; nothing is used until all five have succeeded.
  if (!volume || !inode || !hasBirth || *hasBirth > 1 || !birth || !length) return std::nullopt;
  // The path must fill the rest exactly, so both truncated data and trailing bytes are refused.
  if (*length == 0 || *length > maximumPathLength || *length != in.size()) return std::nullopt;
  locator.volume = static_cast<std::int64_t>(*volume);
  locator.inode = static_cast<std::int64_t>(*inode);
  if (*hasBirth) locator.birth = Date{std::bit_cast<double>(*birth)};
  locator.path.assign(in.begin(), in.end());
  // A zero byte would cut the path short in the system calls, and a relative path would depend on
  // the current folder.
  if (locator.path.front() != '/' || locator.path.find('\0') != std::string::npos) return std::nullopt;
  return locator;
}

// Whether the item at `path` is the bookmarked one: same volume, same inode, and the same
// birth time when both know one (inode numbers are reused).
bool matches(const Locator& locator, const std::string& path) {
  try {
    const FileAttributes attributes = PosixFileSystem::shared().attributesOfItem(path);
    // A number missing from the attributes compares unequal to the stored one and so counts as no
    // match.
    if (attributes.volumeNumber != locator.volume || attributes.fileNumber != locator.inode) return false;
    return !(locator.birth && attributes.creationDate && *locator.birth != *attributes.creationDate);
  } catch (const std::system_error&) {
    return false;
  }
}

// "/a/b" gives "/a" and "/a" gives "/". The result "/" is what ends the ancestor loop in
// `searchPlaces`.
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

std::string joined(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

// Owns the descriptor it is given. Once fdopendir succeeds, closedir closes the descriptor too; if
// it fails, the descriptor is closed here. A negative descriptor gives a null stream, so callers
// need to test only `stream`.
struct DirectoryStream {
  explicit DirectoryStream(int fd) : stream(fd >= 0 ? ::fdopendir(fd) : nullptr) {
    if (fd >= 0 && !stream) ::close(fd);
  }
  ~DirectoryStream() {
    if (stream) ::closedir(stream);
  }
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;
  DIR* stream;
};

// Breadth-first search below one place for the bookmarked inode, charging every directory
// entry against `budget`. Links are never followed and other filesystems never entered.
std::optional<std::string> searchPlace(const Locator& locator, const std::string& place, std::size_t& budget) {
  struct Pending {
    std::string path;
    int depth;
  };
  const int placeFd = ::open(place.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (placeFd < 0) return std::nullopt;
  struct stat placeStatus {};
  if (::fstat(placeFd, &placeStatus) != 0) {
    ::close(placeFd);
    return std::nullopt;
  }
  ::close(placeFd);
  try {
    // An inode number means something only within its volume, so a place on another volume is
    // skipped without spending budget.
    if (PosixFileSystem::shared().attributesOfItem(place).volumeNumber != locator.volume) return std::nullopt;
  } catch (const std::system_error&) {
    return std::nullopt;
  }

  std::deque<Pending> pending{{place, 0}};
  while (!pending.empty() && budget > 0) {
    const Pending folder = std::move(pending.front());
    pending.pop_front();
    const DirectoryStream directory(::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory.stream) continue;
    struct stat folderStatus {};
    // A folder with something mounted on it opens as the root of the other filesystem; its
    // differing device number keeps the search out.
    if (::fstat(::dirfd(directory.stream), &folderStatus) != 0 || folderStatus.st_dev != placeStatus.st_dev) continue;
    while (budget > 0) {
      const dirent* entry = ::readdir(directory.stream);
      if (!entry) break;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      --budget;
      const std::string path = joined(folder.path, name);
      // The inode in the directory entry is a cheap filter; only a hit costs the full check of
      // volume and birth time.
      if (static_cast<std::int64_t>(entry->d_ino) == locator.inode && matches(locator, path)) return path;
      // This comes after the match, so a hidden item can be found though a hidden folder is not
      // entered. With a depth of 1, place/a/b is examined but place/a/b/c is not.
      if (folder.depth >= searchDepth || name.front() == '.') continue;
      bool isFolder = entry->d_type == DT_DIR;
      // Some filesystems do not report the type in the entry. Links are not followed here either,
      // so a link to a folder does not count as one.
      if (entry->d_type == DT_UNKNOWN) {
        struct stat status {};
        isFolder = ::fstatat(::dirfd(directory.stream), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISDIR(status.st_mode);
      }
      if (isFolder) pending.push_back({path, folder.depth + 1});
    }
  }
  return std::nullopt;
}

// The XDG user folders named in user-dirs.dirs, or the usual ones when it says nothing.
std::vector<std::string> userFolders(const std::string& home, const Environment& environment) {
  const std::filesystem::path configHome = XdgBaseDirectories::configHome(environment).value_or(home + "/.config");
  std::vector<std::string> folders = XdgUserDirectories::fromFile(configHome / "user-dirs.dirs", home);
  if (folders.empty()) {
    for (const char* name : {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"}) {
      folders.push_back(home + "/" + name);
    }
  }
  return folders;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PosixBookmarks::bookmarkData(const Url& fileURL) const {
  if (!fileURL.isLocalFileUrl()) return std::nullopt;
  const std::string path = fileURL.standardized().path();
  if (path.size() > maximumPathLength) return std::nullopt;
  try {
    const FileAttributes attributes = PosixFileSystem::shared().attributesOfItem(path);
    // Without both numbers the item could not be recognised again, so no bookmark is made.
    if (!attributes.volumeNumber || !attributes.fileNumber) return std::nullopt;
    return encoded(Locator{path, *attributes.volumeNumber, *attributes.fileNumber, attributes.creationDate});
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

std::optional<Url> PosixBookmarks::resolve(std::span<const std::uint8_t> bookmarkData) const {
  const auto locator = decoded(bookmarkData);
  if (!locator) return std::nullopt;
  // Another file now at the old path fails this check, and the search begins. The check itself
  // costs no budget.
  if (matches(*locator, locator->path)) return Url::fileUrl(locator->path);
  std::size_t budget = searchBudget_;
  for (const std::string& place : searchPlaces(locator->path)) {
    if (auto found = searchPlace(*locator, place, budget)) return Url::fileUrl(*found);
    if (budget == 0) break;
  }
  return std::nullopt;
}

// With the home folder /home/me, the path /home/me/work/f.txt gives /home/me/work, /home/me, the
// trash and then the user folders. A path outside the home folder contributes its ancestors below
// the root. Without a usable HOME only the ancestors are returned.
std::vector<std::string> PosixBookmarks::searchPlaces(const std::string& path) const {
  std::vector<std::string> places;
  std::unordered_set<std::string> seen;
  const auto add = [&](std::string place) {
    while (place.size() > 1 && place.back() == '/') place.pop_back();
    // Relative places and the root are dropped, whichever source they come from.
    if (place.empty() || place.front() != '/' || place == "/") return;
    // Trailing slashes are already gone, so "/a" and "/a/" count as one place, which keeps its
    // earliest rank.
    if (seen.insert(place).second) places.push_back(std::move(place));
  };
  std::string home = environment_.value("HOME").value_or("");
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  const bool hasHome = !home.empty() && home.front() == '/' && home != "/";

  // The old folder, then each ancestor, up to the home folder (never the root itself).
  for (std::string folder = parentOf(path); folder != "/"; folder = parentOf(folder)) {
    add(folder);
    if (hasHome && folder == home) break;
  }
  if (!hasHome) return places;
  add((XdgBaseDirectories::dataHome(environment_).value_or(home + "/.local/share") / "Trash/files").string());
  for (std::string& folder : userFolders(home, environment_)) add(std::move(folder));
  return places;
}

const PosixBookmarks& PosixBookmarks::shared() {
  static const PosixBookmarks instance(ProcessEnvironment::shared());
  return instance;
}

}  // namespace trovane
