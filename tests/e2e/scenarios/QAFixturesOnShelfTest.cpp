// A QA run shows its fixtures at start: the files of <root>/source as shelf entries and the texts
// of <root>/clips as clipboard chips, read from the shelf as a screen reader reads it.

#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

namespace trovane::e2e {
namespace {

TEST(QAFixturesOnShelfTest, TheFixtureFilesAndClipsAreOnTheShelfAtStart) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  const AccessibilitySession accessibility(folder.path(), x.display());
  folder.write("root/source/quarterly.txt", "numbers");
  folder.write("root/source/notes.md", "# notes");
  folder.write("root/clips/1.txt", "the first copied line");
  folder.write("root/clips/2.txt", "a second copy");
  auto environment = accessibility.environment();
  environment["LANGUAGE"] = "ko";
  TrovaneProgram trovane(folder, {.display = x.display(), .environment = environment});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();

  // Entries are panels named by their file, clips are buttons holding a label with their text.
  const auto shownWith = [](const std::string& role, const std::string& name) {
    return [role, name](const AccessibleNode& node) {
      return node.showing && node.role == role && node.name.starts_with(name);
    };
  };
  const std::vector<std::function<bool(const AccessibleNode&)>> expected{
      shownWith("panel", "quarterly.txt"), shownWith("panel", "notes.md"),
      shownWith("label", "the first copied line"), shownWith("label", "a second copy")};
  const auto allShown = [&](const AccessibleNode& application) {
    return std::all_of(expected.begin(), expected.end(), [&](const auto& matches) {
      return application.findAll(matches).size() == 1;
    });
  };
  AccessibilityTree tree(accessibility);
  const auto application = tree.waitFor("Trovane", programDeadline, allShown);
  ASSERT_TRUE(application) << "the program published no accessible tree; " << trovane.process().standardError();
  EXPECT_TRUE(allShown(*application)) << application->describe();
  // Nothing but the fixtures: two named entries.
  const auto entries = application->findAll(
      [](const AccessibleNode& node) { return node.showing && node.role == "panel" && !node.name.empty(); });
  EXPECT_EQ(entries.size(), 2u) << application->describe();
}

}  // namespace
}  // namespace trovane::e2e
