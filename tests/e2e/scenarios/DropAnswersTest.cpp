// What a source hears from the shelf and the icon: a drop the shelf keeps nothing of is refused
// (a full shelf still says it is full), every answer names a copy even to a source that proposes a
// move, and names of files that are not there never become entries nor take the places of files
// that are.

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/DragOnto.h"
#include "tests/e2e/support/HotKeySummon.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;


// The docked icon once trayer has given it its size.
std::optional<ClientWindow> waitForDockedIcon(const WindowTree& windows) {
  std::optional<ClientWindow> icon;
  waitUntil(programDeadline, [&] {
    icon = windows.dockedIcon("Trovane");
    return icon && icon->width > 1;
  });
  return icon;
}

// A file manager's drag of `files` generated names (file-<i>.txt in `fileFolder`), from a window at
// the bottom left, with more arguments after those.
std::unique_ptr<ChildProcess> fileManagerDrag(const ScenarioFolder& folder, const XvfbSession& x, long files,
                                              const fs::path& fileFolder, std::vector<std::string> more = {}) {
  std::vector<std::string> arguments{BuiltPrograms::helper("xcb-drag-source").string(), "--geometry", "60,620,240,160",
                                     "--files", std::to_string(files), "--file-folder", fileFolder.string()};
  arguments.insert(arguments.end(), more.begin(), more.end());
  auto source = std::make_unique<ChildProcess>(
      ChildProcess::Launch{arguments, {{"DISPLAY", x.display()}}, folder / "source.out", folder / "source.err"});
  EXPECT_TRUE(source->waitForOutput("ready", programDeadline)) << source->standardError();
  return source;
}

// Drags from the source's window onto `target`, hovers until `target` took the drag and lets go.
void dropOnto(XTestInput& input, const WindowTree& windows, ChildProcess& source, const ClientWindow& target,
              bool onTheIcon = false) {
  const auto from = windows.waitForViewableTitle("trovane-test-xcb-drag-source");
  ASSERT_TRUE(from);
  ASSERT_TRUE(dragOntoTheProgram(input, windows, *from, target, onTheIcon));
  ASSERT_TRUE(hoverUntil(input, [&] { return programTookTheDrag(source.standardOutput(), windows, target); }))
      << source.standardOutput();
  input.release(1);
}

struct KeptNothing {
  const char* name;
  bool onTheIcon;
  int onShelf;
  bool filesThere;
  // What the log then says of the drop's rows; empty: nothing lands.
  std::string stored;
};

void PrintTo(const KeptNothing& each, std::ostream* out) { *out << each.name; }

class ADropThatKeepsNothing : public ::testing::TestWithParam<KeptNothing> {};

// Three files dropped on the shelf or on the icon while the shelf holds twenty entries, or three
// names of files that are not there: the hover takes the drag (nothing of it is read yet), a full
// shelf says so, and the source hears that nothing was taken.
TEST_P(ADropThatKeepsNothing, IsRefusedOnTheWire) {
  const KeptNothing& each = GetParam();
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  for (int index = 0; index < each.onShelf; ++index) folder.write("root/source/kept-" + std::to_string(index) + ".txt", "kept");
  const fs::path files = folder.folder("files");
  for (int index = 0; index < 3 && each.filesThere; ++index) folder.write("files/file-" + std::to_string(index) + ".txt", "dropped");
  XTestInput input(x.display());
  input.moveTo(700, 300);
  TrovaneProgram trovane(folder, {.display = x.display(), .openShelf = !each.onTheIcon, .environment = korean});
  const auto log = [&] { return trovane.process().standardError(); };
  ASSERT_TRUE(trovane.waitForReady()) << log();
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Stored shelf applied: " + std::to_string(each.onShelf) + " entries",
                                                   programDeadline))
      << log();
  const WindowTree windows(x.display());
  const auto target = each.onTheIcon ? waitForDockedIcon(windows) : windows.waitForSettledTitle("Trovane 선반");
  ASSERT_TRUE(target) << log();
  const auto source = fileManagerDrag(folder, x, 3, files);

  dropOnto(input, windows, *source, *target, each.onTheIcon);
  // The source says the finish's action on the line after it: both lines are its whole answer.
  ASSERT_TRUE(source->waitForOutput("\nfinished ", programDeadline)) << source->standardOutput() << log();
  EXPECT_NE(source->standardOutput().find("drop finished accepted=0\nfinished ignore"), std::string::npos)
      << source->standardOutput();
  EXPECT_EQ(source->standardOutput().find("accepted=1"), std::string::npos) << source->standardOutput();
  if (!each.stored.empty()) {
    EXPECT_TRUE(trovane.process().waitForErrorOutput(each.stored, programDeadline)) << log();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drops, ADropThatKeepsNothing,
    ::testing::Values(KeptNothing{"OnAFullShelf", false, 20, true, "Stored 0 shelf row(s) from '<private>'; omitted=3"},
                      KeptNothing{"OnTheIconOfAFullShelf", true, 20, true,
                                  "Stored 0 shelf row(s) from '<private>'; omitted=3"},
                      KeptNothing{"OfFilesThatAreNotThere", false, 1, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A source that proposes a move (as a file manager does while Shift is held) hears "copy" in
// every answer, as it hovers and when its drop is finished: the shelf only references its files,
// and a source told "move" deletes them.
TEST(DropAnswersTest, ASourceProposingAMoveHearsCopyInEveryAnswer) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  const fs::path files = folder.folder("files");
  for (int index = 0; index < 2; ++index) folder.write("files/file-" + std::to_string(index) + ".txt", "moved?");
  XTestInput input(x.display());
  input.moveTo(700, 300);
  TrovaneProgram trovane(folder, {.display = x.display(), .environment = korean});
  const auto log = [&] { return trovane.process().standardError(); };
  ASSERT_TRUE(trovane.waitForReady()) << log();
  const WindowTree windows(x.display());
  const auto shelf = windows.waitForSettledTitle("Trovane 선반");
  ASSERT_TRUE(shelf) << log();
  const auto source = fileManagerDrag(folder, x, 2, files, {"--propose-move"});

  dropOnto(input, windows, *source, *shelf);
  ASSERT_TRUE(source->waitForOutput("drop finished accepted=1\nfinished copy", programDeadline))
      << source->standardOutput() << log();
  EXPECT_NE(source->standardOutput().find("accepted copy"), std::string::npos) << source->standardOutput() << log();
  EXPECT_EQ(source->standardOutput().find("accepted move"), std::string::npos) << source->standardOutput() << log();
  EXPECT_EQ(source->standardOutput().find("accepted other"), std::string::npos) << source->standardOutput() << log();
  EXPECT_TRUE(trovane.process().waitForErrorOutput("Stored 2 shelf row(s)", programDeadline)) << log();
}

// The state file's entries, by the name of their file.
std::vector<std::string> shelvedNames(const fs::path& stateFile) {
  std::vector<std::string> names;
  const auto state = nlohmann::json::parse(fileContent(stateFile), nullptr, false);
  if (!state.is_object()) return names;
  for (const auto& entry : state.value("entries", nlohmann::json::array())) {
    if (!entry.contains("reference")) continue;
    const std::string url = entry["reference"].value("lastKnownURL", "");
    names.push_back(url.substr(url.rfind('/') + 1));
  }
  return names;
}

// A hundred thousand names of which one in a hundred is a file that is there: the first twenty
// that are land, in order, and the drop is taken.
TEST(DropAnswersTest, AHundredThousandNamesMostlyOfFilesNotThereLandTheFirstTwentyThatAre) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  writeGuideDone(folder, TROVANE_MAIN_BUNDLE_ID);
  const fs::path many = folder.folder("many");
  std::vector<std::string> firstTwenty;
  for (int index = 99; index < 100'000; index += 100) {
    const std::string name = "file-" + std::to_string(index) + ".txt";
    folder.write("many/" + name, "there");
    if (firstTwenty.size() < 20) firstTwenty.push_back(name);
  }
  XTestInput input(x.display());
  input.moveTo(700, 300);
  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = korean});
  const auto log = [&] { return trovane.process().standardError(); };
  ASSERT_TRUE(trovane.waitForReady()) << log();
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Shelf-summon hotkey registered key=F6", programDeadline)) << log();
  const WindowTree windows(x.display());
  ASSERT_TRUE(toggleShelf(input, windows, true)) << log();
  const auto shelf = windows.waitForSettledTitle("Trovane 선반");
  ASSERT_TRUE(shelf) << log();
  const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
  const fs::path stateFile = trovane.home() / ".local/share" / (development ? "Trovane Dev" : "Trovane") / "shelf-files.json";

  const auto source = fileManagerDrag(folder, x, 100'000, many);
  dropOnto(input, windows, *source, *shelf);
  // The source says the finish's action on the line after it: both lines are its whole answer.
  ASSERT_TRUE(source->waitForOutput("\nfinished ", programDeadline)) << source->standardOutput() << log();
  EXPECT_NE(source->standardOutput().find("drop finished accepted=1\nfinished copy"), std::string::npos)
      << source->standardOutput();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return shelvedNames(stateFile) == firstTwenty; }))
      << fileContent(stateFile) << log();
}

}  // namespace
}  // namespace trovane::e2e
