// The harness's own drag source and drop target talk real XDND to each other, driven by XTest:
// what later scenarios rely on when they drag into or out of the program.

#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QByteArray>

#include <chrono>
#include <optional>
#include <tuple>

namespace trovane::e2e {
namespace {

std::string decodedBase64(const std::string& text) {
  return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
}

// The last position the drop target said it saw the drag at ("over X Y"); empty when none.
std::string lastPosition(const std::string& output) {
  const auto start = output.rfind("over ");
  if (start == std::string::npos) return {};
  return output.substr(start, output.find('\n', start) - start);
}

TEST(DragAndDropHelpersTest, ADragFromTheSourceDeliversItsDataToTheTarget) {
  const ScenarioFolder folder;
  const XvfbSession x({folder.path()});
  const auto record = folder / "drop.json";
  ChildProcess target({{BuiltPrograms::helper("drop-target").string(), "--record", record.string(), "--geometry",
                        "700,300,300,240"},
                       {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                       folder / "target.out",
                       folder / "target.err"});
  ChildProcess source({{BuiltPrograms::helper("drag-source").string(), "--geometry", "100,300,240,200", "--text",
                        "선반 text", "--url", "file:///tmp/a%20b.txt", "--url", "file:///tmp/c.txt"},
                       {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                       folder / "source.out",
                       folder / "source.err"});
  ASSERT_TRUE(target.waitForOutput("ready", programDeadline)) << target.standardError();
  ASSERT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();

  const WindowTree windows(x.display());
  const auto from = windows.waitForViewableTitle("trovane-test-drag-source");
  const auto to = windows.waitForViewableTitle("trovane-test-drop-target");
  ASSERT_TRUE(from && to);

  XTestInput input(x.display());
  input.moveTo(from->centerX(), from->centerY());
  input.press(1);
  input.glideBy(12, 0, 4);
  // Relative steps all the way, as a hand would move; the target sees the drag arrive.
  input.glideBy(to->centerX() - from->centerX() - 12, to->centerY() - from->centerY(), 20);
  ASSERT_TRUE(target.waitForOutput("entered", programDeadline)) << target.standardError();
  input.glideBy(3, 3, 3);
  // Let go once the target has seen the drag where the pointer is, as a hand pauses over it: a
  // source that is still waiting for the target's answer to the last position sends the drop
  // at the position before, and on a busy machine it may never send a position that came while
  // it waited. So a hand that pauses moves a pixel now and then until the target has seen it,
  // measured from where the target is now (the window manager may have placed it anew).
  int pointerX = 0;
  int pointerY = 0;
  std::optional<ClientWindow> under = to;
  auto lastMove = std::chrono::steady_clock::now();
  int nudge = 1;
  const bool seen = waitUntil(programDeadline, [&] {
    std::tie(pointerX, pointerY) = input.pointer();
    under = windows.waitForViewableTitle("trovane-test-drop-target");
    if (under && lastPosition(target.standardOutput()) ==
                     "over " + std::to_string(pointerX - under->x) + " " + std::to_string(pointerY - under->y)) {
      return true;
    }
    if (std::chrono::steady_clock::now() - lastMove > std::chrono::milliseconds(300)) {
      input.moveBy(nudge, 0);
      nudge = -nudge;
      lastMove = std::chrono::steady_clock::now();
    }
    return false;
  });
  ASSERT_TRUE(seen && under) << target.standardOutput();
  input.release(1);

  ASSERT_TRUE(target.waitForOutput("dropped", programDeadline)) << target.standardError();
  ASSERT_TRUE(source.waitForOutput("finished copy", programDeadline)) << source.standardOutput();
  const auto received = nlohmann::json::parse(fileContent(record));
  EXPECT_EQ(received["action"], "copy");
  const auto& formats = received["formats"];
  ASSERT_TRUE(formats.contains("text/plain")) << received.dump();
  EXPECT_EQ(decodedBase64(formats["text/plain"]), "선반 text") << target.standardError() << source.standardError();
  ASSERT_TRUE(formats.contains("text/uri-list")) << received.dump();
  EXPECT_EQ(decodedBase64(formats["text/uri-list"]), "file:///tmp/a%20b.txt\r\nfile:///tmp/c.txt\r\n");
  // The drop landed where the pointer was.
  EXPECT_EQ(received["x"], pointerX - under->x);
  EXPECT_EQ(received["y"], pointerY - under->y);
}

}  // namespace
}  // namespace trovane::e2e
