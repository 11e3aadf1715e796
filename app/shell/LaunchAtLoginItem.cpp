/*
 * Manages one autostart file and works out its state from the disk on each call; nothing is
 * cached. found() classifies the file, and status(), registerItem() and unregisterItem() act on
 * that answer. The mark that contents() writes is what found() later looks for, so an entry
 * without it could be neither replaced nor removed here.
 */
#include "app/shell/LaunchAtLoginItem.h"

#include "app/shell/DesktopEntryExec.h"
#include "foundation/Unicode.h"
#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/RegularFileReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <system_error>

namespace trovane {

namespace {

// Far more than an entry of ours holds; anything bigger is not ours.
constexpr std::size_t maximumEntrySize = 64 * 1024;

[[noreturn]] void fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

LaunchAtLoginItem::LaunchAtLoginItem(std::filesystem::path folder, std::string fileName, std::vector<std::string> command)
    : folder_(std::move(folder)), fileName_(std::move(fileName)), command_(std::move(command)) {}

std::string LaunchAtLoginItem::contents() const {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=Trovane\n";
  // The value comes escaped, so a line break inside an argument cannot start a new key line.
  text += "Exec=" + DesktopEntryExec::value(command_) + "\n";
  text += "Terminal=false\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  text += std::string(ownerMark) + "\n";
  return text;
}

LaunchAtLoginItem::Found LaunchAtLoginItem::found() const {
  struct stat info {};
  if (::lstat(path().c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Found::nothing;
    fail(errno, "lstat");
  }
  // A link or anything but a plain file was put there by someone else.
  if (!S_ISREG(info.st_mode)) return Found::foreign;
  const auto read = RegularFileReader::read(path(), maximumEntrySize);
  if (read.status == RegularFileReader::Status::missing) return Found::nothing;
  // A file that cannot be read may belong to anyone, so it counts as foreign and is left in place.
  if (read.status != RegularFileReader::Status::read) return Found::foreign;
  bool ours = false;
  bool hidden = false;
  std::istringstream lines(read.bytes);
  for (std::string line; std::getline(lines, line);) {
    if (line == ownerMark) ours = true;
    if (line == "Hidden=true") hidden = true;
  }
  if (!ours) return Found::foreign;
  return hidden ? Found::oursHidden : Found::ours;
}

LaunchAtLoginMenuPresentation::Status LaunchAtLoginItem::status() const {
  using Status = LaunchAtLoginMenuPresentation::Status;
  try {
    switch (found()) {
      case Found::nothing:
      case Found::oursHidden:
        return Status::notRegistered;
      case Found::ours:
        return Status::enabled;
      case Found::foreign:
        return Status::notFound;
    }
  } catch (const std::system_error&) {
  }
  // An error while looking, such as a denied lstat, also ends here rather than reaching the
  // caller.
  return Status::notFound;
}

void LaunchAtLoginItem::registerItem() const {
  // These checks come before the disk is touched. Only the program is barred from holding "=",
  // which the Exec rules forbid there; later arguments may hold it.
  if (command_.empty() || command_.front().find('=') != std::string::npos) fail(EINVAL, "Exec program");
  for (const std::string& argument : command_) {
    if (!Unicode::isValidUtf8(argument)) fail(EILSEQ, "Exec argument");
  }
  if (found() == Found::foreign) fail(EEXIST, path().string());
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) fail(error.value(), "create autostart folder");
  // Also replaces a hidden entry of ours: the new text has no "Hidden=true", so the item is
  // enabled again.
  AtomicFileWriter::write(path(), contents());
}

void LaunchAtLoginItem::unregisterItem() const {
  switch (found()) {
    case Found::nothing:
      return;
    case Found::foreign:
      fail(EEXIST, path().string());
    case Found::ours:
    case Found::oursHidden:
      // A file already gone by now is the result wanted, so ENOENT passes.
      if (::unlink(path().c_str()) != 0 && errno != ENOENT) fail(errno, "unlink");
      return;
  }
}

}  // namespace trovane
