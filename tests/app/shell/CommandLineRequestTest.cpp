/*
 * Checks how a command line becomes one of four outcomes: run, print help, print the version, or
 * refuse and name an argument. CommandLineRequest::of takes two lists, the command line itself and
 * the list to parse, which may go on with arguments from the information dictionary. Where no
 * dictionary plays a part, the tests pass the same list twice. The last test covers the texts for
 * refusal, help and version.
 */
#include "app/shell/CommandLineRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovane {
namespace {

using RequestAction = CommandLineRequest::Action;

TEST(CommandLineRequestTest, ANormalCommandLineIsRunHelpVersionOrRefused) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;  // after argument 0
    // For a refusal the text is the argument to blame: "--help extra" names "extra", as --help
    // alone would pass, while "-x --help" already stops at "-x". In the other outcomes it stays
    // empty.
    CommandLineRequest expected;
  } cases[] = {
      {"nothing", {}, {RequestAction::run, ""}},
      {"help", {"--help"}, {RequestAction::printHelp, ""}},
      {"short help", {"-h"}, {RequestAction::printHelp, ""}},
      {"version", {"--version"}, {RequestAction::printVersion, ""}},
      {"an unknown option", {"--verbose"}, {RequestAction::refuse, "--verbose"}},
      {"a file name", {"notes.txt"}, {RequestAction::refuse, "notes.txt"}},
      {"an empty argument", {""}, {RequestAction::refuse, ""}},
      {"help with more after it", {"--help", "extra"}, {RequestAction::refuse, "extra"}},
      {"version twice", {"--version", "--version"}, {RequestAction::refuse, "--version"}},
      {"help after something unknown", {"-x", "--help"}, {RequestAction::refuse, "-x"}},
      {"a near miss of a QA argument", {"--trovane-qa"}, {RequestAction::refuse, "--trovane-qa"}},
      {"a QA-looking value of an unknown option", {"--x", "-trovane-qa-root"}, {RequestAction::refuse, "--x"}},
  };
  for (const auto& testCase : cases) {
    std::vector<std::string> commandLine{"/usr/bin/trovane"};
    commandLine.insert(commandLine.end(), testCase.arguments.begin(), testCase.arguments.end());
    EXPECT_EQ(CommandLineRequest::of(commandLine, commandLine), testCase.expected) << testCase.name;
  }
}

TEST(CommandLineRequestTest, QAArgumentsKeepTheirOwnRules) {
  const struct {
    const char* name;
    std::vector<std::string> commandLine;
    // Appended after the command line to form the second list, while the first list stays as it
    // was.
    std::vector<std::string> dictionary;
  } cases[] = {
      {"unknown arguments beside a root", {"trovane", "--keep-me", "--trovane-qa-root", "/tmp/x"}, {}},
      {"help beside a QA flag", {"trovane", "--help", "--trovane-qa-open-shelf"}, {}},
      {"a command line completed by the dictionary", {"trovane", "--keep-me"}, {"--trovane-qa-root", "/tmp/x"}},
  };
  for (const auto& testCase : cases) {
    std::vector<std::string> toParse = testCase.commandLine;
    toParse.insert(toParse.end(), testCase.dictionary.begin(), testCase.dictionary.end());
    EXPECT_EQ(CommandLineRequest::of(testCase.commandLine, toParse).action, RequestAction::run) << testCase.name;
  }
  // Asked for help or the version alone, the program answers even where its information
  // dictionary holds QA arguments.
  const std::vector<std::string> version{"trovane", "--version"};
  // The first list keeps just --version, which is why the version wins although the parsed list
  // also holds a QA root.
  std::vector<std::string> versionAndDictionary = version;
  versionAndDictionary.insert(versionAndDictionary.end(), {"--trovane-qa-root", "/tmp/x"});
  EXPECT_EQ(CommandLineRequest::of(version, versionAndDictionary).action, RequestAction::printVersion);
  // Argument 0 is never an argument, whatever the program file is called.
  const std::vector<std::string> renamed{"/opt/--trovane-qa-root/trovane", "--bogus"};
  // The folder name contains the text of a QA argument, so a scan that included argument 0 could
  // run the program instead of refusing --bogus.
  EXPECT_EQ(CommandLineRequest::of(renamed, renamed), (CommandLineRequest{RequestAction::refuse, "--bogus"}));
}

TEST(CommandLineRequestTest, TheRefusalNamesTheArgumentAndEndsWithTheUsage) {
  const std::string refusal = CommandLineRequest::refusal("--bogus");
  // With start position 0, rfind can match at the very beginning or not at all, so this is a
  // prefix test.
  EXPECT_EQ(refusal.rfind("trovane: unknown argument: --bogus\n", 0), 0u) << refusal;
  EXPECT_NE(refusal.find(CommandLineRequest::usage()), std::string::npos) << refusal;
  EXPECT_EQ(CommandLineRequest::help().rfind(CommandLineRequest::usage(), 0), 0u);
  EXPECT_EQ(CommandLineRequest::version("1.2.3"), "trovane 1.2.3\n");
}

}  // namespace
}  // namespace trovane
