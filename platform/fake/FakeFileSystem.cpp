/*
 * Keeps the tree as a flat map from absolute path to item, so being below a folder is purely a
 * matter of path prefix. The attribute, link and existence queries go through `resolve`, which
 * walks a path component by component and yields an errno value or the key of the item. The
 * editing methods use their paths as keys directly, without following links, and creating, putting
 * or moving an item makes its missing parents first.
 */
#include "platform/fake/FakeFileSystem.h"

#include <cerrno>
#include <system_error>
#include <vector>

namespace trovane {

namespace {

// Empty components are dropped: "/a//b/" gives "a" and "b".
std::vector<std::string> componentsOf(const std::string& path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) components.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return components;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The slash check keeps "/ab" from counting as below "/a".
bool isBelow(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

FakeFileSystem::Resolved FakeFileSystem::resolve(const std::string& path, bool followFinalLink, int depth) const {
  // Each link followed adds one to the depth, so a link leading to itself ends in ELOOP instead of
  // endless recursion.
  if (depth > 40) return {ELOOP, {}};
  if (path.empty() || path.front() != '/') return {ENOENT, {}};
  const auto components = componentsOf(path);
  std::string current;
  for (std::size_t i = 0; i < components.size(); ++i) {
    // Checked before the lookup, so even a missing name below a denied folder gives EACCES, while
    // the denied folder itself still resolves.
    if (denied_.contains(current.empty() ? "/" : current)) return {EACCES, {}};
    const std::string candidate = current + "/" + components[i];
    const auto found = items_.find(candidate);
    if (found == items_.end()) return {ENOENT, {}};
    const bool last = i + 1 == components.size();
    // Links in the middle of a path are followed in every case; the last one only on request,
    // which separates `fileExists` from the lstat-like queries.
    if (found->second.attributes.type == FileType::symbolicLink && (!last || followFinalLink)) {
      const std::string& target = found->second.linkTarget;
      std::string rest;
      for (std::size_t j = i + 1; j < components.size(); ++j) rest += "/" + components[j];
      // With "/a/l" linking to "d", "/a/l/f" restarts from the root as "/a/d/f", so denied folders
      // and further links on the new path count too.
      const std::string base = target.front() == '/' ? target : (current.empty() ? "" : current) + "/" + target;
      return resolve(base + rest, followFinalLink, depth + 1);
    }
    if (!last && found->second.attributes.type != FileType::directory) return {ENOTDIR, {}};
    current = candidate;
  }
  return {0, current.empty() ? "/" : current};
}

FileAttributes FakeFileSystem::attributesOfItem(const std::string& path) const {
  // Comes before resolving, so the set failure wins even when the path does not exist.
  if (const auto failure = attributeFailures_.find(path); failure != attributeFailures_.end()) {
    throw std::system_error(failure->second, std::generic_category(), "attributes");
  }
  const Resolved resolved = resolve(path, false);
  if (resolved.error != 0) throw std::system_error(resolved.error, std::generic_category(), "attributes");
  // The walk can end at the root without any map entry for it, so its attributes are made up here.
  if (resolved.path == "/") return FileAttributes{1, 2, 4096, now_, now_, FileType::directory};
  return items_.at(resolved.path).attributes;
}

LinkStatus FakeFileSystem::linkStatus(const std::string& path) const {
  const Resolved resolved = resolve(path, false);
  if (resolved.error != 0) return LinkStatus{resolved.error, FileType::other};
  if (resolved.path == "/") return LinkStatus{0, FileType::directory};
  return LinkStatus{0, items_.at(resolved.path).attributes.type};
}

bool FakeFileSystem::fileExists(const std::string& path) const { return resolve(path, true).error == 0; }

bool FakeFileSystem::isMountPoint(const std::string& path) const { return path == "/" || mounts_.contains(path); }

std::int64_t FakeFileSystem::volumeFor(const std::string& path) const {
  // Starts at the path itself, so a mount point already carries its own volume's number; with
  // nested mounts the innermost wins.
  for (std::string folder = path; folder != "/"; folder = parentOf(folder)) {
    if (const auto mount = mounts_.find(folder); mount != mounts_.end()) return mount->second;
  }
  return 1;
}

void FakeFileSystem::makeParents(const std::string& path) {
  const std::string parent = parentOf(path);
  if (parent == "/" || items_.contains(parent)) return;
  makeParents(parent);
  put(parent, FileType::directory, 4096);
}

FileAttributes& FakeFileSystem::put(const std::string& path, FileType type, std::uint64_t size) {
  makeParents(path);
  Item& item = items_[path];
  // Assigning a whole new Item gives a fresh inode and clears any old link target.
  item = Item{FileAttributes{volumeFor(path), nextInode_++, size, now_, now_, type}, {}};
  return item.attributes;
}

FileAttributes& FakeFileSystem::createFile(const std::string& path, std::uint64_t size) {
  return put(path, FileType::regular, size);
}

FileAttributes& FakeFileSystem::createDirectory(const std::string& path) { return put(path, FileType::directory, 4096); }

void FakeFileSystem::createSymbolicLink(const std::string& path, const std::string& target) {
  put(path, FileType::symbolicLink, target.size());
  items_[path].linkTarget = target;
}

void FakeFileSystem::putItem(const std::string& path, const FileAttributes& attributes) {
  // Clears the old subtree too, so a replaced folder leaves no children behind.
  removeItem(path);
  makeParents(path);
  items_[path] = Item{attributes, {}};
}

void FakeFileSystem::removeItem(const std::string& path) {
  for (auto it = items_.begin(); it != items_.end();) {
    it = it->first == path || isBelow(it->first, path) ? items_.erase(it) : std::next(it);
  }
}

void FakeFileSystem::moveItem(const std::string& from, const std::string& to) {
  std::map<std::string, Item> moved;
  for (auto it = items_.begin(); it != items_.end();) {
    if (it->first == from || isBelow(it->first, from)) {
      // Moving "/a" to "/b" turns "/a/x" into "/b/x"; the attributes travel along, so volume and
      // inode stay the same.
      moved.emplace(to + it->first.substr(from.size()), std::move(it->second));
      it = items_.erase(it);
    } else {
      ++it;
    }
  }
  // The moved items are already out of the map, so moving "/a/b" onto "/a" does not delete them.
  removeItem(to);
  makeParents(to);
  for (auto& [path, item] : moved) items_[path] = std::move(item);
}

void FakeFileSystem::mount(const std::string& path, std::int64_t volumeNumber) {
  // Must precede `put`, which reads the mounts to number the new folder; a folder that already
  // exists keeps its old number.
  mounts_[path] = volumeNumber;
  if (!items_.contains(path)) put(path, FileType::directory, 4096);
}

std::optional<std::string> FakeFileSystem::pathOf(std::int64_t volumeNumber, std::int64_t fileNumber) const {
  // If two items share both numbers, the first in path order is returned.
  for (const auto& [path, item] : items_) {
    if (item.attributes.volumeNumber == volumeNumber && item.attributes.fileNumber == fileNumber) return path;
  }
  return std::nullopt;
}

}  // namespace trovane
