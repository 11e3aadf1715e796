/*
 * Turns artwork names into SVG images by probing folders on disk, starting from a process-wide
 * bundle pointer that setMainBundle has to fill first. General images try the packaged folder and
 * fall back to the development bundle, while word labels go straight to the latter; both paths end
 * in loadFrom, which resolves the name and reads the file. A missing bundle, folder or file comes
 * out as an empty optional.
 */
#include "app/items/ShelfBundleResources.h"

#include "platform/Bundle.h"

#include <QString>

#include <array>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace trovane {

namespace {

const Bundle* installedMainBundle = nullptr;

std::optional<ShelfImage> loadFrom(const std::filesystem::path& bundle, const std::string& name, bool isTemplate) {
  const auto file = ShelfBundleResources::resourcePath(bundle, name);
  if (!file) return std::nullopt;
  auto image = ShelfImage::fromSvgFile(*file);
  // Set after loading because one loader serves both families: true for words, false for
  // everything from image().
  if (image) image->setTemplate(isTemplate);
  return image;
}

}  // namespace

void ShelfBundleResources::setMainBundle(const Bundle* bundle) { installedMainBundle = bundle; }

const Bundle* ShelfBundleResources::mainBundle() { return installedMainBundle; }

bool ShelfBundleResources::opens(const std::filesystem::path& bundle) {
  std::error_code error;
  // The error_code overload reports a missing path as false instead of throwing. Read permission
  // is needed to list the folder, execute permission to reach the files in it.
  return std::filesystem::is_directory(bundle, error) && ::access(bundle.c_str(), R_OK | X_OK) == 0;
}

std::optional<std::filesystem::path> ShelfBundleResources::resourcePath(const std::filesystem::path& bundle,
                                                                        const std::string& name) {
  // A name is one path component: it never reaches outside the bundle.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
  const std::string fileName = name + ".svg";
  // The root wins over the subfolder: "file-pdf" is tried as file-pdf.svg, then as
  // ApprovedShelf/file-pdf.svg.
  for (const auto& candidate : {bundle / fileName, bundle / subfolderName / fileName}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> ShelfBundleResources::developmentBundle() {
  const Bundle* main = installedMainBundle;
  if (!main) return std::nullopt;
  std::vector<std::filesystem::path> candidates;
  // An existing resource folder is the only candidate; if its bundle does not open, the places
  // around the executable are not tried.
  if (const auto resources = main->resourceFolder()) {
    candidates.push_back(*resources);
  } else {
    // Outside the install layout the code is the executable itself: look beside it, then in
    // the share/trovane folder next to its bin folder.
    candidates.push_back(main->executableFolder());
    // With the executable in /opt/app/bin this gives /opt/app/share/trovane, to which the loop
    // adds the bundle name.
    candidates.push_back(main->executableFolder().parent_path() / "share" / "trovane");
  }
  for (const auto& candidate : candidates) {
    const auto bundle = candidate / bundleName;
    if (opens(bundle)) return bundle;
  }
  return std::nullopt;
}

std::optional<ShelfImage> ShelfBundleResources::image(const std::string& name) {
  const Bundle* main = installedMainBundle;
  if (!main) return std::nullopt;
  const auto packaged = main->bundleFolder() / "share" / "trovane" / bundleName;
  if (opens(packaged)) return loadFrom(packaged, name, false);
  if (const auto development = developmentBundle()) return loadFrom(*development, name, false);
  return std::nullopt;
}

std::optional<ShelfImage> ShelfApprovedArtwork::label(const std::string& word) {
  const auto development = ShelfBundleResources::developmentBundle();
  if (!development) return std::nullopt;
  // "Files" becomes "files", so the file looked for is word-files.svg.
  const std::string lowered = QString::fromStdString(word).toLower().toStdString();
  return loadFrom(*development, "word-" + lowered, true);
}

std::string ShelfApprovedArtwork::fileIconName(const std::filesystem::path& file, bool isFolder) {
  if (isFolder) return "folder-native";
  // Only the last suffix counts, with its dot: "Report.PDF" gives ".PDF" and ends as "file-pdf",
  // while "a.tar.gz" gives ".gz" and ends as "file-etc". A name such as ".pdf" has no extension at
  // all and is also "file-etc".
  std::string extension = file.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  extension = QString::fromStdString(extension).toLower().toStdString();
  static constexpr std::array<std::string_view, 6> kinds{"pdf", "docx", "xlsx", "png", "mp4", "zip"};
  for (const auto kind : kinds) {
    if (extension == kind) return "file-" + extension;
  }
  return "file-etc";
}

std::optional<ShelfImage> ShelfApprovedArtwork::fileIcon(const std::filesystem::path& file, bool isFolder) {
  return ShelfBundleResources::image(fileIconName(file, isFolder));
}

}  // namespace trovane
