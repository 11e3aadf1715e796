#pragma once

#include <string>

namespace trovane {

// The desktop's handling of files: opening them with their default application, showing them in
// the file manager, and naming what kind of file they are.
class Workspace {
 public:
  virtual ~Workspace() = default;

  // Opens a file or folder with the desktop's default application; false when the path does not
  // exist or no application could be started.
  virtual bool open(const std::string& path) = 0;
  // Shows the file selected in the file manager (its folder opened when the file manager cannot
  // select it); false when the path does not exist. The file manager answers later.
  virtual bool reveal(const std::string& path) = 0;
  // The kind of the file in words ("PNG image", "folder"), from its content type.
  virtual std::string kindText(const std::string& path) const = 0;
  // The freedesktop icon name of the file's type ("image-png", "folder").
  virtual std::string iconName(const std::string& path) const = 0;
};

}  // namespace trovane
