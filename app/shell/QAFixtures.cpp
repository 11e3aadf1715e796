/*
 * Collects test input from two subfolders of a fixture root: paths from one, trimmed text from the
 * other. Both methods resolve the subfolder and check that it stays inside the root, list its
 * direct entries by type, then sort them by name; the clipboard one goes on to read and check each
 * file. A failure along the way drops an entry or yields an empty list.
 */
#include "app/shell/QAFixtures.h"

#include "app/shell/ResolvedPath.h"
#include "foundation/LocalizedStandardOrder.h"
#include "foundation/Unicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

namespace trovane {
namespace {

namespace fs = std::filesystem;

// root/<name> with links resolved, or nothing when that leads out of the root.
std::optional<fs::path> fixtureFolder(const fs::path& root, const char* name) {
  // The check compares text, so root must come in already resolved: with a root that is itself a
  // link, the resolved folder would seem to lie outside and nothing would load.
  const fs::path folder = resolvingSymlinksInPath(root / name);
  if (!isStrictlyInside(folder, root)) return std::nullopt;
  return folder;
}

// The direct entries of `folder` that `keep` accepts by their own type (links not followed);
// nothing at all when the folder cannot be listed.
template <typename Keep>
std::vector<fs::path> listedEntries(const fs::path& folder, Keep keep) {
  std::vector<fs::path> kept;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return {};
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) return {};
    const fs::path& path = entries->path();
    const std::string name = path.filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::error_code statusError;
    const fs::file_status status = entries->symlink_status(statusError);
    if (statusError) continue;
    if (keep(path, status.type())) kept.push_back(path);
  }
  // A failed increment() also turns the iterator into the end one, so the loop stops and the error
  // is seen here. A partial list is not returned.
  if (error) return {};
  return kept;
}

// In file-manager order of the names; names the order holds equal keep a fixed order.
void sortByName(std::vector<fs::path>& paths) {
  // The folder lists entries in no set order, so sorting by path first gives the stable sort below
  // a repeatable order for ties.
  std::sort(paths.begin(), paths.end());
  const LocalizedStandardOrder order;
  std::stable_sort(paths.begin(), paths.end(), [&order](const fs::path& a, const fs::path& b) {
    return order(a.filename().string(), b.filename().string());
  });
}

// The whole content of a regular file, never following a link put there after the listing.
std::optional<std::string> regularFileContent(const fs::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  std::optional<std::string> content;
  struct stat status {};
  // Checking the open descriptor judges the very file that will be read, whatever the path names
  // by now.
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    content.emplace();
    char buffer[65536];
    for (;;) {
      const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
      if (count == 0) break;
      if (count < 0) {
        if (errno == EINTR) continue;
        // A half-read file counts as unreadable; an empty one gives an empty string instead.
        content.reset();
        break;
      }
      content->append(buffer, static_cast<std::size_t>(count));
    }
  }
  ::close(descriptor);
  return content;
}

std::string_view trimmingNewlines(std::string_view text) {
  // These start crossed, so text with nothing but newlines leaves start >= end. For "\nab\n" the
  // loop ends with start 1 and end 3, giving "ab"; newlines between kept characters stay.
  std::size_t start = text.size();
  std::size_t end = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t codePointStart = offset;
    if (!Unicode::isNewline(Unicode::decodeAt(text, offset))) {
      start = std::min(start, codePointStart);
      end = offset;
    }
  }
  if (start >= end) return {};
  return text.substr(start, end - start);
}

}  // namespace

std::vector<fs::path> QAFixtures::shelfFixtureURLs(const fs::path& root) {
  const auto folder = fixtureFolder(root, "source");
  if (!folder) return {};
  auto fixtures = listedEntries(*folder, [](const fs::path&, fs::file_type type) {
    return type == fs::file_type::regular || type == fs::file_type::directory;
  });
  sortByName(fixtures);
  return fixtures;
}

std::vector<std::string> QAFixtures::clipboardFixtureTexts(const fs::path& root) {
  const auto folder = fixtureFolder(root, "clips");
  if (!folder) return {};
  auto files = listedEntries(*folder, [](const fs::path& path, fs::file_type type) {
    return type == fs::file_type::regular && path.extension() == ".txt";
  });
  sortByName(files);
  std::vector<std::string> texts;
  for (const auto& file : files) {
    const auto content = regularFileContent(file);
    if (!content || !Unicode::isValidUtf8(*content)) continue;
    const std::string_view text = trimmingNewlines(*content);
    if (!text.empty()) texts.emplace_back(text);
  }
  return texts;
}

}  // namespace trovane
