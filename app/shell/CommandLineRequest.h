#pragma once

#include <string>
#include <vector>

namespace trovane {

// What a command line asks of the program before anything starts: run, print its help or its
// version, or refuse an argument it does not know. "--help" or "--version" alone is always
// answered; otherwise a command line that holds QA arguments ("--trovane-qa-…", from the command
// line or the information dictionary) follows the QA rules: its other arguments are ignored.
struct CommandLineRequest {
  enum class Action { run, printHelp, printVersion, refuse };

  Action action = Action::run;
  // The first argument the program does not know (for `refuse`).
  std::string unknownArgument;

  bool operator==(const CommandLineRequest&) const = default;

  // `commandLine` holds argument 0; `argumentsToParse` is what the QA parser is given (the
  // command line, perhaps followed by the information dictionary's arguments).
  static CommandLineRequest of(const std::vector<std::string>& commandLine,
                               const std::vector<std::string>& argumentsToParse);

  // The usage line, ending in a line feed.
  static std::string usage();
  // The text "--help" prints.
  static std::string help();
  // The line "--version" prints: the program's name and its version.
  static std::string version(const std::string& shortVersion);
  // What a refused argument writes to standard error: what is wrong, then the usage line.
  static std::string refusal(const std::string& unknownArgument);
  // The exit status of a refused command line.
  static constexpr int usageErrorStatus = 2;
};

}  // namespace trovane
