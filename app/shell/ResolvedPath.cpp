/*
 * Resolves links by hand, one path component at a time, and tests containment on the resolved
 * text. Components still to do wait in a queue; a link's target goes to the front of it, so links
 * inside targets are followed in turn.
 */
#include "app/shell/ResolvedPath.h"

#include <unistd.h>

#include <deque>
#include <string>
#include <system_error>

namespace trovane {
namespace {

// As the kernel does: beyond this many links a path is taken as it stands.
constexpr int maximumLinks = 40;

void appendComponents(std::deque<std::string>& pending, const std::filesystem::path& path, bool inFront) {
  std::deque<std::string> components;
  for (const auto& component : path.relative_path()) components.push_back(component.string());
  if (inFront) {
    pending.insert(pending.begin(), components.begin(), components.end());
  } else {
    pending.insert(pending.end(), components.begin(), components.end());
  }
}

}  // namespace

std::filesystem::path resolvingSymlinksInPath(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  std::deque<std::string> pending;
  appendComponents(pending, absolute, false);
  std::filesystem::path resolved = "/";
  int links = 0;
  while (!pending.empty()) {
    const std::string component = std::move(pending.front());
    pending.pop_front();
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      resolved = resolved.parent_path();
      continue;
    }
    const std::filesystem::path candidate = resolved / component;
    char target[4096];
    // The limit covers the whole path, so links that point at each other end too. A component that
    // is no link, is missing or has a target too long for the buffer is kept as written.
    const ssize_t length = links < maximumLinks ? ::readlink(candidate.c_str(), target, sizeof target) : -1;
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
      resolved = candidate;
      continue;
    }
    ++links;
    const std::filesystem::path linkTarget(std::string(target, static_cast<std::size_t>(length)));
    if (linkTarget.is_absolute()) resolved = "/";
    // For /a/l/x where l links to ../b, resolved is /a and the queue becomes "..", "b", "x", which
    // ends at /b/x.
    appendComponents(pending, linkTarget, true);
  }
  return resolved;
}

bool isStrictlyInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  // The closing slash keeps /tmp/ab from counting as inside /tmp/a; "/" already has one.
  const std::string prefix = folder.string() == "/" ? "/" : folder.string() + "/";
  const std::string text = path.string();
  return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace trovane
