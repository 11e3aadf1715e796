#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// Whether a mail program will take a mailto link: xdg-email returns 0 even when no program does
// (it then hands the link to a web browser, which only asks where to open it), so its status
// alone says nothing. The default handler of x-scheme-handler/mailto, as xdg-mime reports it,
// counts only when its desktop entry exists, is not hidden, and is not a web browser without
// mail of its own (Categories with WebBrowser and without Email).
struct MailHandlerCheck {
  // The desktop entry id in what `xdg-mime query default x-scheme-handler/mailto` printed: its
  // first line, when that is a plain file name ending in ".desktop".
  static std::optional<std::string> desktopId(std::string_view queryOutput);
  // Where an entry of that id may be, in the order that counts: each data folder's
  // "applications", the id as a file name and, for each dash, the part before it as a subfolder
  // ("kde-mail.desktop" may be "kde/mail.desktop").
  static std::vector<std::filesystem::path> entryCandidates(const std::string& id,
                                                            const std::vector<std::filesystem::path>& dataFolders);
  // The data folders: XDG_DATA_HOME (default ~/.local/share), then XDG_DATA_DIRS (default
  // /usr/local/share:/usr/share), from the process environment.
  static std::vector<std::filesystem::path> dataFolders();
  // Whether the desktop entry's text names a program that takes mail.
  static bool takesMail(std::string_view desktopEntry);

  // Asks xdg-mime (an argument list, no shell) and reads the entry it names; false when xdg-mime
  // is missing, fails or does not end within `deadline`. Blocks: never on the GUI thread.
  static bool mailProgramIsSet(std::chrono::milliseconds deadline);
};

}  // namespace trovane
