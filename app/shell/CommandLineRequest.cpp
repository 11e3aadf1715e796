/*
 * Sorts a command line into run, help, version or refuse, and builds the text for the last three.
 * The sorting goes in a fixed order: a lone request first, then the cases that simply run, and
 * whatever is left is refused. Nothing here prints or exits; the caller acts on the returned
 * action and strings.
 */
#include "app/shell/CommandLineRequest.h"

#include <algorithm>
#include <string_view>

namespace trovane {

namespace {

constexpr std::string_view qaArgumentPrefix = "--trovane-qa-";

bool isQAArgument(const std::string& argument) { return argument.starts_with(qaArgumentPrefix); }

}  // namespace

CommandLineRequest CommandLineRequest::of(const std::vector<std::string>& commandLine,
                                          const std::vector<std::string>& argumentsToParse) {
  // Argument 0 is the program and does not count; the size check also keeps begin() + 1 valid for
  // an empty list.
  const auto holdsQAArgument = [](const std::vector<std::string>& arguments) {
    return arguments.size() > 1 && std::any_of(arguments.begin() + 1, arguments.end(), isQAArgument);
  };
  // "--help" and "--version" stand alone on the command line, and are answered even where the
  // information dictionary would make the run a QA one.
  if (commandLine.size() == 2) {
    const std::string& only = commandLine[1];
    if (only == "--help" || only == "-h") return {Action::printHelp, {}};
    if (only == "--version") return {Action::printVersion, {}};
  }
  // A QA argument in either list, or no argument at all, yields the default action, run.
  if (holdsQAArgument(commandLine) || holdsQAArgument(argumentsToParse) || commandLine.size() <= 1) return {};
  const std::string& first = commandLine[1];
  // A request that comes first here has company, as a lone one was answered above, so
  // commandLine[2] exists. "--help x" refuses "x"; "x --help" also refuses "x".
  const bool requestFirst = first == "--help" || first == "-h" || first == "--version";
  return {Action::refuse, requestFirst ? commandLine[2] : first};
}

std::string CommandLineRequest::usage() { return "Usage: trovane [--help | --version]\n"; }

std::string CommandLineRequest::help() {
  return usage() +
         "\n"
         "Trovane keeps a small shelf for files, clipboard scraps and screenshots, reached from\n"
         "its tray icon, the hot key (F6 unless changed in the tray menu) or a shake of the\n"
         "pointer while dragging. Started without arguments it runs in the background until\n"
         "\"Quit Trovane\" in its tray menu; a second start shows the running one's shelf instead.\n"
         "\n"
         "  -h, --help   print this help and exit\n"
         "  --version    print the version and exit\n"
         "\n"
         "Arguments beginning with --trovane-qa- start an isolated run for testing\n"
         "(see trovane(1)).\n";
}

std::string CommandLineRequest::version(const std::string& shortVersion) {
  return "trovane " + (shortVersion.empty() ? std::string("(unknown version)") : shortVersion) + "\n";
}

std::string CommandLineRequest::refusal(const std::string& unknownArgument) {
  return "trovane: unknown argument: " + unknownArgument + "\n" + usage() + "Try 'trovane --help' for more.\n";
}

}  // namespace trovane
