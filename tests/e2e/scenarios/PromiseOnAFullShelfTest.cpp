// A direct-save drop on a full shelf, or on the icon while the shelf is full, is refused on the
// wire: its sender is never asked to save and no drop folder is made, so nothing it promised is
// answered "taken" and then thrown away.

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/DragOnto.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

// Fills the shelf from fixture files, drags a promised file from a helper process onto the shelf
// window or the tray icon, and reads the outcome from the helper's output and the state folder.
// One test body serves both targets, and the flag decides whether the shelf is opened at launch
// and which window is aimed at. The order matters: the shelf must be full before the drag starts,
// and the drag taken before the button is let go.
struct FullShelfDrop {
  const char* name;
  bool ontoIcon;
};

void PrintTo(const FullShelfDrop& drop, std::ostream* out) { *out << drop.name; }

// Holds no state: the test builds everything as locals, which are destroyed in reverse, so the
// sender and the program go before the display and the folder they use.
class APromiseOnAFullShelf : public ::testing::TestWithParam<FullShelfDrop> {};

TEST_P(APromiseOnAFullShelf, IsRefusedAndMakesNothing) {
  const FullShelfDrop& drop = GetParam();
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  // Written before the launch, kept-0 to kept-19, which gives the 20 entries the log line below
  // must report.
  for (int index = 0; index < 20; ++index) folder.write("root/source/kept-" + std::to_string(index) + ".txt", "kept");
  XTestInput input(x.display());
  input.moveTo(300, 200);
  TrovaneProgram trovane(folder, {.display = x.display(), .openShelf = !drop.ontoIcon, .environment = {{"LANGUAGE", "ko"}}});
  const auto log = [&] { return trovane.process().standardError(); };
  ASSERT_TRUE(trovane.waitForReady()) << log();
  // Being ready is not enough: a drop made before the entries are applied could still find a free
  // place.
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Stored shelf applied: 20 entries", programDeadline)) << log();
  const WindowTree windows(x.display());
  std::optional<ClientWindow> target;
  if (drop.ontoIcon) {
    // The lambda stores each poll's result in the outer variable, so the icon that passed the
    // width check is the one dragged to.
    ASSERT_TRUE(waitUntil(programDeadline, [&] {
      target = windows.dockedIcon("Trovane");
      return target && target->width > 1;
    })) << log();
  } else {
    // The title is the Korean one because the launch above sets LANGUAGE to ko.
    target = windows.waitForSettledTitle("Trovane 선반");
    ASSERT_TRUE(target) << log();
  }

  ChildProcess source(ChildProcess::Launch{{BuiltPrograms::helper("xds-source").string(), "--frame", "900,400,240,200",
                                            "--file-name", "budget.ods", "--bytes", "member content"},
                                           {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                                           folder / "sender.out",
                                           folder / "sender.err"});
  ASSERT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();
  const auto from = windows.waitForViewableTitle("trovane-test-xds-source");
  ASSERT_TRUE(from);
  ASSERT_TRUE(dragOntoTheProgram(input, windows, *from, *target, drop.ontoIcon)) << log();
  // The hover takes the drag: whether a place is free is known only at the drop.
  ASSERT_TRUE(hoverUntil(input, [&] { return programTookTheDrag(source.standardOutput(), windows, *target); }))
      << source.standardOutput() << log();
  // Let go only after the hover was taken; otherwise the drag could end without a drop and the
  // refusal would go untested.
  input.release(1);
  // Waits for the text without its digit, so a wrongly accepted drop also ends the wait and fails
  // at once on the next check.
  ASSERT_TRUE(source.waitForOutput("drop finished accepted=", programDeadline)) << source.standardOutput() << log();
  EXPECT_NE(source.standardOutput().find("drop finished accepted=0"), std::string::npos) << source.standardOutput() << log();
  EXPECT_EQ(source.standardOutput().find("asked to save"), std::string::npos) << source.standardOutput();
  ASSERT_TRUE(trovane.stateFolder());
  const fs::path drops = *trovane.stateFolder() / "PromisedDrops";
  std::vector<std::string> made;
  std::error_code error;
  // With the error code overload a folder that does not exist yields an empty range instead of
  // throwing, and the list stays empty as expected.
  for (const auto& entry : fs::directory_iterator(drops, error)) made.push_back(entry.path().string());
  // The streamed part is evaluated only on failure, when the list has a first element.
  EXPECT_TRUE(made.empty()) << made.front();
}

INSTANTIATE_TEST_SUITE_P(Drops, APromiseOnAFullShelf,
                         ::testing::Values(FullShelfDrop{"OnTheShelf", false}, FullShelfDrop{"OnTheIcon", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trovane::e2e
