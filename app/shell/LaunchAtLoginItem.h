#pragma once

#include "core/policy/presentation/LaunchAtLoginMenuPresentation.h"
#include "platform/Environment.h"

#include <filesystem>
#include <string>
#include <vector>

namespace trovane {

// "Launch at login" as an XDG autostart entry: one desktop file of ours in the user's autostart
// folder. Only a file that carries our mark counts as ours; a file of the same name that
// someone else put there is never overwritten nor removed. Register and unregister throw
// std::system_error carrying the errno.
class LaunchAtLoginItem {
 public:
  // The line that marks a file as written by us.
  static constexpr const char* ownerMark = "X-Trovane-LoginItem=true";

  // `folder` is the autostart folder ($XDG_CONFIG_HOME/autostart), `fileName` the entry's name
  // ("<identifier>.desktop"), `command` the program and its arguments to start at login, `icon`
  // the entry's icon (a name in the icon theme or an absolute file path; none when empty).
  LaunchAtLoginItem(std::filesystem::path folder, std::string fileName, std::vector<std::string> command,
                    std::string icon = {});

  // The program a login should start: the AppImage file when this runs from one (its mounted
  // copy is gone after the run), else the running executable, also when a package upgrade has
  // replaced it under the running process (the kernel then names it "<path> (deleted)").
  static std::filesystem::path programToStart(const Environment& environment,
                                              const std::filesystem::path& runningExecutable);
  // The icon for the entry of a program installed under `prefix`: the installed drawing's path
  // when it is there (the prefix need not be one the icon theme searches), else `desktopId`.
  static std::string iconFor(const std::filesystem::path& prefix, const std::string& desktopId);

  // `enabled` for our entry, `notRegistered` when there is none or ours was hidden, and
  // `notFound` for a file of the same name that is not ours (we leave it alone).
  LaunchAtLoginMenuPresentation::Status status() const;
  // Writes our entry atomically (the folder is made when missing). EEXIST when a file that is
  // not ours is in the way; EINVAL for a program path the Exec rules cannot carry.
  void registerItem() const;
  // Removes our entry; nothing when there is none. EEXIST when the file there is not ours.
  void unregisterItem() const;

  // The entry's text.
  std::string contents() const;
  std::filesystem::path path() const { return folder_ / fileName_; }

 private:
  enum class Found { nothing, ours, oursHidden, foreign };
  Found found() const;

  std::filesystem::path folder_;
  std::string fileName_;
  std::vector<std::string> command_;
  std::string icon_;
};

}  // namespace trovane
