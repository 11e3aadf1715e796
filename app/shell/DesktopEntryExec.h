#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// The value of a desktop entry's Exec key for a program and its arguments, written so that a
// launcher following the Desktop Entry rules runs exactly those arguments: whatever a path
// holds (spaces, quotes, "$", "%", backslashes, line breaks) comes back unchanged, and nothing
// in it is read as a field code or by a shell.
struct DesktopEntryExec {
  // The whole value, string-level escapes applied, ready to follow "Exec=". A program whose
  // path holds "%" is started through /usr/bin/env.
  static std::string value(const std::vector<std::string>& arguments);
  // One argument quoted for the Exec rules, before the string-level escapes.
  static std::string quotedArgument(std::string_view argument);
  // The string-level escapes every desktop-entry value takes ("\\", "\n", "\t", "\r").
  static std::string escapedValue(std::string_view text);
};

}  // namespace trovane
