#pragma once

#include <string>
#include <vector>

namespace trovane {

// The desktop's handling of files: opening them with their default application, showing them in
// the file manager, and naming what kind of file they are.
class Workspace {
 public:
  virtual ~Workspace() = default;

  // Opens a file or folder with the desktop's default application; false when the path is not
  // absolute or no application could be started. Never looks at the file, so the GUI thread may
  // ask it: the caller checks the file off the GUI thread first.
  virtual bool open(const std::string& path) = 0;
  // Shows the files selected in the file manager, all in one request (each folder that holds
  // them opened once when the file manager cannot select them). Paths that are not absolute are
  // left out; false when none is left. Never looks at the files; the file manager answers later.
  virtual bool reveal(const std::vector<std::string>& paths) = 0;
  // The kind of the file in words ("PNG image", "folder"), from its content type. Reads the file:
  // never on the GUI thread for an entry.
  virtual std::string kindText(const std::string& path) const = 0;
  // The freedesktop icon name of the file's type ("image-png", "folder"), from its content.
  virtual std::string iconName(const std::string& path) const = 0;
  // The same from the file's name and the given kind alone: never looks at the file, so the GUI
  // thread may ask it for an entry whatever its folder does.
  virtual std::string iconNameFromName(const std::string& path, bool isFolder) const = 0;
};

}  // namespace trovane
