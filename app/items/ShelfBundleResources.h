#pragma once

#include "app/items/ShelfImage.h"

#include <filesystem>
#include <optional>
#include <string>

namespace trovane {

class Bundle;

// Finds the artwork of Trovane_Trovane.bundle. Nothing is cached: every lookup opens the bundle
// and reads the file again, and every lookup gives an image or nothing.
class ShelfBundleResources {
 public:
  static constexpr const char* bundleName = "Trovane_Trovane.bundle";
  static constexpr const char* subfolderName = "ApprovedShelf";

  // The program's bundle, set once by the composition root (tests set their own); null leaves
  // every lookup empty. The bundle must outlive its use here.
  static void setMainBundle(const Bundle* bundle);
  static const Bundle* mainBundle();

  // "<name>.svg" from the bundle in the program's resource folder when that bundle opens, even
  // when it lacks the file; otherwise from the development bundle. Never a template image.
  static std::optional<ShelfImage> image(const std::string& name);
  // The development bundle: the resource folder's bundle when there is a resource folder;
  // a program run outside its install layout looks beside its executable.
  static std::optional<std::filesystem::path> developmentBundle();
  // "<name>.<extension>" at the bundle's root, else in its ApprovedShelf folder.
  static std::optional<std::filesystem::path> resourcePath(const std::filesystem::path& bundle,
                                                           const std::string& name);
  // True when a folder can be listed there.
  static bool opens(const std::filesystem::path& bundle);
};

// The named artwork families: words and file-kind icons.
struct ShelfApprovedArtwork {
  // "word-" + the lower-cased word, from the development bundle only; a template image.
  static std::optional<ShelfImage> label(const std::string& word);
  // The artwork for a file's kind; nothing when the bundle lacks it (the caller has its own).
  // Never looks at the file: whether it is a folder is what its entry's capture found.
  static std::optional<ShelfImage> fileIcon(const std::filesystem::path& file, bool isFolder);
  // "folder-native" for a folder, else "file-" + pdf, docx, xlsx, png, mp4, zip or etc. by the
  // name's extension.
  static std::string fileIconName(const std::filesystem::path& file, bool isFolder);
};

}  // namespace trovane
