// A user's normal launch with a large stored shelf: the icon docks and the program answers before
// the stored shelf has been read, the shelf's entries arrive afterwards, and a copy made while the
// program starts is kept beside the stored entries without any of them being written over.

#include "core/model/ShelfFilePersistenceState.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string_view>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int storedReferences = 10'000;

std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(StoredShelfAtLaunchTest, TheIconComesUpBeforeALargeStoredShelfArrivesAndACopyMeanwhileIsKept) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  std::string document = R"({"version":2,"entries":[)";
  for (int i = 0; i < storedReferences; ++i) {
    const fs::path file = folder.write("files/stored-" + std::to_string(i) + ".txt", "stored");
    char id[64];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012X", i + 1);
    if (i > 0) document += ',';
    document += std::string(R"({"id":")") + id + R"(","reference":{"lastKnownURL":"file://)" + file.string() + R"("}})";
  }
  document += "]}";
  const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
  const fs::path statePath =
      folder.write(std::string("home/.local/share/") + (development ? "Trovane Dev" : "Trovane") + "/shelf-files.json",
                   document);

  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = {{"LANGUAGE", "ko"}}});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const WindowTree windows(x.display());
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return windows.dockedIcon("Trovane").has_value(); }))
      << trovane.process().standardError();
  // Another program copies while the stored shelf may still be read.
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Clipboard watcher started", programDeadline));
  ChildProcess owner({{BuiltPrograms::helper("clipboard-owner").string(), "--text", "UTF8_STRING", "copied at launch"},
                      {{"DISPLAY", x.display()}},
                      folder / "owner.out",
                      folder / "owner.err"});
  ASSERT_TRUE(owner.waitForOutput("ready", programDeadline)) << owner.standardError();

  // The shelf keeps its first 20 stored entries, after the launch had returned to the event loop.
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Stored shelf applied: 20 entries", programDeadline))
      << trovane.process().standardError();
  const std::string errors = trovane.process().standardError();
  EXPECT_LT(errors.find(TrovaneProgram::readyText), errors.find("Stored shelf applied"));

  // The copy is saved beside every stored entry: no save wrote over them.
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    try {
      return ShelfFilePersistenceState::decoded(contentsOf(statePath)).clipboard().size() == 1;
    } catch (const std::exception&) {
      return false;
    }
  })) << trovane.process().standardError();
  const auto saved = ShelfFilePersistenceState::decoded(contentsOf(statePath));
  ASSERT_EQ(saved.entries().size(), static_cast<std::size_t>(storedReferences));
  EXPECT_EQ(saved.entries().front().id, *Uuid::parse("00000000-0000-4000-8000-000000000001"));
}

}  // namespace
}  // namespace trovane::e2e
