#include "app/shell/DesktopEntryExec.h"

namespace trovane {

namespace {

// Characters that make an Exec argument need quoting.
constexpr std::string_view reservedCharacters = " \t\n\"'\\><~|&;$*?#()`";

}  // namespace

std::string DesktopEntryExec::quotedArgument(std::string_view argument) {
  std::string quoted;
  // "%" starts a field code wherever it stands; "%%" is the literal sign.
  const bool needsQuotes = argument.empty() || argument.find_first_of(reservedCharacters) != std::string_view::npos;
  if (needsQuotes) quoted += '"';
  for (const char c : argument) {
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  if (needsQuotes) quoted += '"';
  return quoted;
}

std::string DesktopEntryExec::escapedValue(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string DesktopEntryExec::value(const std::vector<std::string>& arguments) {
  std::string line;
  // Launchers look for the program before they expand "%%" (GLib does), so a program whose path
  // holds "%" would never be found: env, which is always there, starts it instead.
  if (!arguments.empty() && arguments.front().find('%') != std::string::npos) line = "/usr/bin/env";
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += quotedArgument(argument);
  }
  return escapedValue(line);
}

}  // namespace trovane
