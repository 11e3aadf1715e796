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

namespace trovane::e2e {
namespace {

std::string decodedBase64(const std::string& text) {
  return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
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
  // at the position before.
  const auto [pointerX, pointerY] = input.pointer();
  ASSERT_TRUE(target.waitForOutput("over " + std::to_string(pointerX - to->x) + " " + std::to_string(pointerY - to->y),
                                   programDeadline))
      << target.standardOutput();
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
  EXPECT_EQ(received["x"], pointerX - to->x);
  EXPECT_EQ(received["y"], pointerY - to->y);
}

}  // namespace
}  // namespace trovane::e2e
