// While a promised file's sender holds its answer (file-roller behind its password prompt), the
// user goes on dragging: a file manager's drag dropped on the tray icon or on the shelf, one still
// hovering over them when the answer comes, an entry dragged out of the shelf. Every source hears
// its own XdndFinished, exactly once and only after its own drop; what was dropped lands; and
// afterwards no client holds the pointer (another client's grab succeeds).

#include "app/shelf/ShelfViewLayout.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/DragOnto.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QByteArray>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

// The shelf's title in the desktop's language (Korean: the program's source texts).
constexpr const char* shelfTitle = "Trovane 선반";

class DuringAPendingPromise : public ::testing::Test {
 protected:
  // The program with one entry (kept.txt) on its open shelf and its icon docked in a tray; then a
  // direct-save sender dropped on the shelf, holding its answer until `givePassword`.
  void SetUp() override {
    folder.write("root/source/kept.txt", "content of kept.txt");
    input.moveTo(300, 200);
    trovane = std::make_unique<TrovaneProgram>(
        folder, TrovaneProgram::Options{.display = x.display(), .environment = {{"LANGUAGE", "ko"}}});
    ASSERT_TRUE(trovane->waitForReady()) << log();
    ASSERT_TRUE(waitUntil(programDeadline, [&] {
      icon = windows.dockedIcon("Trovane");
      return icon && icon->width > 1;
    })) << log();
    shelf = settledShelf();
    ASSERT_TRUE(shelf) << log();

    // The sender sits right of the shelf, below the icon's column, where nothing of ours covers it.
    promiser = start("xds-source",
                     {"--frame", "1120,640,240,160", "--file-name", "held.txt", "--bytes", "held content",
                      "--answer-when", passwordGiven.string()},
                     "promiser");
    ASSERT_TRUE(promiser->waitForOutput("ready", programDeadline)) << promiser->standardError();
    const auto from = windows.waitForViewableTitle("trovane-test-xds-source");
    ASSERT_TRUE(from);
    dragOnto(input, *from, *shelf);
    ASSERT_TRUE(hoverUntil(input, [&] { return said(*promiser, "accepted copy"); })) << promiser->standardOutput() << log();
    input.release(1);
    ASSERT_TRUE(promiser->waitForOutput("holding the answer", programDeadline)) << promiser->standardOutput() << log();
  }

  // The shelf once it has kept its frame for a while (it eases in when summoned).
  std::optional<ClientWindow> settledShelf() { return windows.waitForSettledTitle(shelfTitle); }

  std::unique_ptr<ChildProcess> start(const std::string& helper, std::vector<std::string> arguments,
                                      const std::string& name) {
    arguments.insert(arguments.begin(), BuiltPrograms::helper(helper).string());
    return std::make_unique<ChildProcess>(ChildProcess::Launch{
        arguments, {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}}, folder / (name + ".out"), folder / (name + ".err")});
  }

  // A GTK file manager (Thunar) dragging two files that exist, with its own pointer grab for the
  // length of the drag; its window is placed where neither the shelf nor the icon covers it.
  std::unique_ptr<ChildProcess> fileManager() {
    const auto files = folder.folder("files");
    folder.write("files/file-0.txt", "zero");
    folder.write("files/file-1.txt", "one");
    auto source = start("xcb-drag-source",
                        {"--geometry", "1120,420,240,160", "--files", "2", "--file-folder", files.string(), "--grab"},
                        "file-manager");
    EXPECT_TRUE(source->waitForOutput("ready", programDeadline)) << source->standardError();
    return source;
  }

  // The user types the password: the sender writes its file and answers.
  void givePassword() { std::ofstream(passwordGiven) << "typed"; }

  // The promised file's outcome as its sender and the program saw it: answered "taken" once, and
  // the file landed on the shelf.
  void expectThePromiseKept() {
    ASSERT_TRUE(promiser->waitForOutput("drop finished accepted=1", programDeadline)) << promiser->standardOutput() << log();
    EXPECT_TRUE(trovane->process().waitForErrorOutput("Promised drop landed: items=1", programDeadline)) << log();
    EXPECT_EQ(occurrences(promiser->standardOutput(), "drop finished"), 1u) << promiser->standardOutput();
    // Its answer came after its sender's own, never before.
    const std::string said = promiser->standardOutput();
    EXPECT_LT(said.find("answered"), said.find("drop finished")) << said;
  }

  void expectNobodyHoldsThePointer() {
    const XDisplayConnection other(x.display());
    EXPECT_TRUE(waitUntil(programDeadline, [&] { return other.pointerCanBeGrabbed(); }))
        << "a client still holds the pointer\n" << log();
  }

  static bool said(ChildProcess& process, const std::string& line) {
    return process.standardOutput().find(line) != std::string::npos;
  }
  std::string log() { return trovane->process().standardError(); }

  const ScenarioFolder folder;
  const XvfbSession x{{.folder = folder.path(), .tray = true}};
  const WindowTree windows{x.display()};
  XTestInput input{x.display()};
  const fs::path passwordGiven = folder.path() / "password-given";
  std::unique_ptr<TrovaneProgram> trovane;
  std::optional<ClientWindow> icon;
  std::optional<ClientWindow> shelf;
  std::unique_ptr<ChildProcess> promiser;
};

// A second drag, and where the promise's answer finds it.
struct SecondDrag {
  const char* name;
  // Dropped on the tray icon (a GTK source reaches it through the program's window over it), or on
  // the shelf.
  bool ontoIcon;
  // The answer comes while the drag still hovers there; otherwise after it dropped.
  bool answeredWhileHovering;
};

void PrintTo(const SecondDrag& drag, std::ostream* out) { *out << drag.name; }

class SecondDragDuringAPendingPromise : public DuringAPendingPromise,
                                        public ::testing::WithParamInterface<SecondDrag> {};

TEST_P(SecondDragDuringAPendingPromise, EachSourceHearsItsOwnFinishOnceAndBothLand) {
  const SecondDrag& drag = GetParam();
  const auto source = fileManager();
  const auto from = windows.waitForViewableTitle("trovane-test-xcb-drag-source");
  ASSERT_TRUE(from);
  dragOnto(input, *from, drag.ontoIcon ? *icon : *shelf);
  ASSERT_TRUE(hoverUntil(input, [&] { return said(*source, "accepted copy"); })) << source->standardOutput() << log();

  if (drag.answeredWhileHovering) {
    givePassword();
    // The drag goes on hovering (a hand that pauses) until the promise is answered.
    ASSERT_TRUE(hoverUntil(input, [&] { return said(*promiser, "drop finished"); }))
        << promiser->standardOutput() << log();
    EXPECT_FALSE(said(*source, "finished")) << "the hovering drag heard another drop's answer\n"
                                            << source->standardOutput();
    input.release(1);
    ASSERT_TRUE(source->waitForOutput("drop finished accepted=1", programDeadline)) << source->standardOutput() << log();
  } else {
    input.release(1);
    ASSERT_TRUE(source->waitForOutput("drop finished accepted=1", programDeadline)) << source->standardOutput() << log();
    EXPECT_FALSE(said(*promiser, "drop finished")) << "the promising sender heard another drop's answer\n"
                                                   << promiser->standardOutput();
    givePassword();
  }

  expectThePromiseKept();
  EXPECT_TRUE(trovane->process().waitForErrorOutput("Stored 2 shelf row(s)", programDeadline)) << log();
  if (drag.ontoIcon) {
    EXPECT_NE(log().find("Dropped on the status icon: 2 items"), std::string::npos) << log();
  }
  EXPECT_EQ(occurrences(source->standardOutput(), "drop finished"), 1u) << source->standardOutput();
  EXPECT_FALSE(said(*source, "finished before drop")) << source->standardOutput();
  expectNobodyHoldsThePointer();
}

INSTANTIATE_TEST_SUITE_P(Drags, SecondDragDuringAPendingPromise,
                         ::testing::Values(SecondDrag{"DroppedOnTheIcon", true, false},
                                           SecondDrag{"DroppedOnTheShelf", false, false},
                                           SecondDrag{"HoveringOverTheShelf", false, true},
                                           SecondDrag{"HoveringOverTheIcon", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The centre of the shelf's only tile, from the shelf's own layout rule (bottom-left coordinates
// inside the window turned top-left on the screen).
std::pair<int, int> onlyTileCenter(const ClientWindow& shelf) {
  const auto layout = ShelfViewLayout::make({double(shelf.width), double(shelf.height), 1, 0, 0});
  const double document = layout.fileDocumentHeight(layout.fileArea.height);
  const ShelfRect tile = layout.rowFrame(0, layout.fileArea.width, document);
  const double areaTop = shelf.height - layout.fileArea.maxY();
  return {shelf.x + int(layout.fileArea.x + tile.midX()), shelf.y + int(areaTop + document - tile.midY())};
}

// The entry dragged out of the shelf to another program while the promise waits: the target gets
// the file, the program's own drag ends, and the promise's answer goes to its own sender, not to
// the program's drag window.
TEST_F(DuringAPendingPromise, AnEntryDraggedOutMeanwhileArrivesAndThePromiseIsAnsweredToItsSender) {
  const auto record = folder.path() / "target.json";
  const auto target = start("xcb-drop-target", {"--record", record.string(), "--geometry", "1120,160,240,200"}, "target");
  ASSERT_TRUE(target->waitForOutput("ready", programDeadline)) << target->standardError();
  const auto to = windows.waitForViewableTitle("trovane-test-xcb-drop-target");
  ASSERT_TRUE(to);
  const auto [tileX, tileY] = onlyTileCenter(*shelf);
  input.moveTo(tileX, tileY);
  input.press(1);
  input.glideBy(12, 0, 4);
  input.glideBy(to->centerX() - tileX - 12, to->centerY() - tileY, 20);
  ASSERT_TRUE(hoverUntil(input, [&] { return said(*target, "entered"); })) << log();
  input.glideBy(3, 3, 3);
  input.release(1);
  ASSERT_TRUE(target->waitForOutput("finished", programDeadline)) << target->standardError() << log();
  const auto received = nlohmann::json::parse(fileContent(record), nullptr, false);
  ASSERT_FALSE(received.is_discarded()) << fileContent(record);
  EXPECT_EQ(received.value("delivered", false), true) << received.dump();
  const std::string uris = QByteArray::fromBase64(QByteArray::fromStdString(received.value("data", ""))).toStdString();
  EXPECT_NE(uris.find("file://" + (trovane->fixtureRoot() / "source" / "kept.txt").string()), std::string::npos) << uris;
  EXPECT_FALSE(said(*promiser, "drop finished")) << "the promising sender heard another drag's answer\n"
                                                 << promiser->standardOutput();

  givePassword();
  expectThePromiseKept();
  expectNobodyHoldsThePointer();
}

}  // namespace
}  // namespace trovane::e2e
