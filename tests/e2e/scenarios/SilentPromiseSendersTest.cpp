// Three hundred direct-save drops whose senders never answer, onto the open shelf: the program's
// threads and sockets (its X connections among them) stay within a fixed bound, and a file
// manager's drop and a new promise made afterwards still land, each answered "taken".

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

struct Costs {
  std::size_t threads = 0;
  std::size_t sockets = 0;
};

Costs costsOf(pid_t pid) {
  Costs costs;
  const fs::path process = fs::path("/proc") / std::to_string(pid);
  std::error_code error;
  for (auto it = fs::directory_iterator(process / "task", error); !error && it != fs::directory_iterator(); it.increment(error)) {
    ++costs.threads;
  }
  for (auto it = fs::directory_iterator(process / "fd", error); !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code unread;
    if (fs::read_symlink(it->path(), unread).string().starts_with("socket:")) ++costs.sockets;
  }
  return costs;
}

TEST(SilentPromiseSenders, ThreeHundredCostAFixedBoundAndLaterDropsStillLand) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  const WindowTree windows(x.display());
  XTestInput input(x.display());
  input.moveTo(300, 200);
  TrovaneProgram trovane(folder, {.display = x.display(), .environment = {{"LANGUAGE", "ko"}}});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const auto shelf = windows.waitForSettledTitle("Trovane 선반");
  ASSERT_TRUE(shelf) << trovane.process().standardError();
  const auto log = [&] { return trovane.process().standardError(); };
  const auto helper = [&](const std::string& name, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuiltPrograms::helper(name).string());
    return std::make_unique<ChildProcess>(ChildProcess::Launch{
        arguments, {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}}, folder / (name + ".out"), folder / (name + ".err")});
  };

  // A first silent promise starts whatever the program keeps for them; the bound is taken then.
  auto first = helper("xds-flood", {"--target", std::to_string(shelf->id), "--at",
                                    std::to_string(shelf->centerX()) + "," + std::to_string(shelf->centerY()), "--drops", "1"});
  ASSERT_TRUE(first->waitForOutput("flooded 1 asked 1", programDeadline)) << first->standardOutput() << log();
  const Costs before = costsOf(trovane.process().pid());

  auto flood = helper("xds-flood", {"--target", std::to_string(shelf->id), "--at",
                                    std::to_string(shelf->centerX()) + "," + std::to_string(shelf->centerY()), "--drops", "300"});
  ASSERT_TRUE(flood->waitForOutput("flooded 300 asked 300", std::chrono::seconds(150))) << flood->standardOutput() << log();
  const Costs after = costsOf(trovane.process().pid());
  // A few threads come and go for other work (a look at a folder); none stays per silent sender.
  EXPECT_LE(after.threads, before.threads + 4) << "threads " << before.threads << " -> " << after.threads;
  EXPECT_LE(after.sockets, before.sockets + 1) << "sockets " << before.sockets << " -> " << after.sockets;

  // A file manager's drop lands and is answered "taken".
  const auto files = folder.folder("files");
  folder.write("files/file-0.txt", "zero");
  auto fileManager = helper("xcb-drag-source", {"--geometry", "1120,420,240,160", "--files", "1", "--file-folder", files.string()});
  // Drags from the helper's window (titled `title`) onto the shelf; true once it heard "taken".
  const auto dropOnShelf = [&](ChildProcess& source, const std::string& title) {
    EXPECT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();
    const auto from = windows.waitForViewableTitle(title);
    if (!from) return false;
    dragOnto(input, *from, *shelf);
    EXPECT_TRUE(hoverUntil(input, [&] { return source.standardOutput().find("accepted copy") != std::string::npos; }))
        << source.standardOutput() << log();
    input.release(1);
    return source.waitForOutput("drop finished accepted=1", programDeadline);
  };
  EXPECT_TRUE(dropOnShelf(*fileManager, "trovane-test-xcb-drag-source")) << fileManager->standardOutput() << log();
  fileManager.reset();

  // So does a new promise whose sender answers.
  auto promiser = helper("xds-source", {"--frame", "1120,640,240,160", "--file-name", "answered.txt", "--bytes", "words"});
  ASSERT_TRUE(dropOnShelf(*promiser, "trovane-test-xds-source")) << promiser->standardOutput() << log();
  EXPECT_TRUE(trovane.process().waitForErrorOutput("Promised drop landed: items=1", programDeadline)) << log();
  // None of the silent ones was answered "taken" meanwhile.
  EXPECT_EQ(occurrences(flood->standardOutput(), "drop finished accepted=1"), 0u) << flood->standardOutput();
}

}  // namespace
}  // namespace trovane::e2e
