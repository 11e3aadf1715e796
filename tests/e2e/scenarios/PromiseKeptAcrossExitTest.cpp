// A promised file whose sender heard "taken" is on the shelf after any exit: the program is sent
// SIGTERM the moment its direct-save sender hears the drop accepted, long before the file would
// have landed (its drop folder is watched until it has been quiet for 2 s), and started again.
// The file is then an entry in the state file, and nothing in a drop folder is left without one.

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/DragOnto.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QString>
#include <QUrl>

#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

struct ExitAfterTaken {
  const char* name;
  // Dropped on the tray icon, else on the shelf.
  bool ontoIcon;
  // The sender's own options beyond its name and bytes.
  std::vector<std::string> senderOptions;
  // The name the file lands under.
  std::string landed;
};

void PrintTo(const ExitAfterTaken& exit, std::ostream* out) { *out << exit.name; }

class PromiseKeptAcrossExit : public ::testing::TestWithParam<ExitAfterTaken> {
 protected:
  PromiseKeptAcrossExit() {
    folder.write("home/.config/Trovane/" + std::string(TROVANE_MAIN_BUNDLE_ID) + ".plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                 "<plist version=\"1.0\"><dict><key>featureOnboardingCompletedV1</key><true/>"
                 "<key>hasSeenPermissionOnboarding</key><true/></dict></plist>\n");
    input.moveTo(300, 200);
  }

  std::unique_ptr<TrovaneProgram> start(const std::string& name) {
    auto program = std::make_unique<TrovaneProgram>(
        folder, TrovaneProgram::Options{.display = x.display(), .qa = false, .name = name, .environment = {{"LANGUAGE", "ko"}}});
    EXPECT_TRUE(program->waitForReady()) << program->process().standardError();
    return program;
  }

  fs::path dataFolder() const {
    const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
    return folder.path() / "home/.local/share" / (development ? "Trovane Dev" : "Trovane");
  }

  // The files of the entries in the state file, as paths.
  std::set<std::string> shelvedPaths() const {
    std::set<std::string> paths;
    const auto state = nlohmann::json::parse(fileContent(dataFolder() / "shelf-files.json"), nullptr, false);
    if (!state.is_object()) return paths;
    for (const auto& entry : state.value("entries", nlohmann::json::array())) {
      if (!entry.contains("reference")) continue;
      std::string path =
          QUrl(QString::fromStdString(entry["reference"].value("lastKnownURL", ""))).toLocalFile().toStdString();
      while (path.size() > 1 && path.ends_with("/")) path.pop_back();
      paths.insert(path);
    }
    return paths;
  }

  // What the drop folders hold, and the marks beside them.
  std::vector<std::string> dropFolderContents() const {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& drop : fs::directory_iterator(dataFolder() / "PromisedDrops", error)) {
      if (!drop.is_directory()) {
        found.push_back(drop.path().string());
        continue;
      }
      for (const auto& item : fs::directory_iterator(drop.path(), error)) found.push_back(item.path().string());
    }
    return found;
  }

  std::unique_ptr<ChildProcess> sender(std::vector<std::string> options) {
    std::vector<std::string> arguments{BuiltPrograms::helper("xds-source").string(), "--frame", "900,400,240,200",
                                       "--bytes", "member content"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    auto source = std::make_unique<ChildProcess>(ChildProcess::Launch{
        arguments, {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}}, folder / "sender.out", folder / "sender.err"});
    EXPECT_TRUE(source->waitForOutput("ready", programDeadline)) << source->standardError();
    return source;
  }

  const ScenarioFolder folder;
  const XvfbSession x{{.folder = folder.path(), .tray = true}};
  const WindowTree windows{x.display()};
  XTestInput input{x.display()};
};

TEST_P(PromiseKeptAcrossExit, TheFileIsAnEntryAfterTheRestartAndNothingIsLeftWithoutOne) {
  const ExitAfterTaken& exit = GetParam();
  auto trovane = start("trovane");
  ASSERT_TRUE(trovane);
  std::optional<ClientWindow> target;
  if (exit.ontoIcon) {
    ASSERT_TRUE(waitUntil(programDeadline, [&] {
      target = windows.dockedIcon("Trovane");
      return target && target->width > 1;
    })) << trovane->process().standardError();
  } else {
    // A second launch gives way, and the running program shows its shelf.
    {
      TrovaneProgram again(folder, {.display = x.display(), .qa = false, .name = "again", .environment = {{"LANGUAGE", "ko"}}});
      EXPECT_TRUE(again.process().waitForExit(programDeadline));
    }
    target = windows.waitForSettledTitle("Trovane 선반");
    ASSERT_TRUE(target) << trovane->process().standardError();
  }

  auto source = sender(exit.senderOptions);
  const auto from = windows.waitForViewableTitle("trovane-test-xds-source");
  ASSERT_TRUE(from);
  dragOnto(input, *from, *target);
  ASSERT_TRUE(hoverUntil(input, [&] { return source->standardOutput().find("accepted copy") != std::string::npos; }))
      << source->standardOutput() << trovane->process().standardError();
  input.release(1);
  ASSERT_TRUE(source->waitForOutput("drop finished accepted=1", programDeadline))
      << source->standardOutput() << trovane->process().standardError();
  trovane->process().signal(SIGTERM);
  EXPECT_EQ(trovane->process().waitForExit(programDeadline), (ExitStatus{true, 0})) << trovane->process().standardError();
  // A sender that writes after its answer has done so before the next start.
  ASSERT_TRUE(source->waitForOutput("saved ", programDeadline)) << source->standardOutput();
  const std::string firstLog = trovane->process().standardError();
  trovane.reset();

  auto again = start("restarted");
  ASSERT_TRUE(again);
  std::string landed;
  EXPECT_TRUE(waitUntil(programDeadline, [&] {
    for (const auto& path : shelvedPaths()) {
      if (fs::path(path).filename() == exit.landed && path.find("/PromisedDrops/") != std::string::npos) landed = path;
    }
    return !landed.empty();
  })) << fileContent(dataFolder() / "shelf-files.json") << firstLog << again->process().standardError();
  EXPECT_EQ(fileContent(landed), "member content");
  // Every file in a drop folder is an entry's, and no drop is left marked as still to land.
  EXPECT_TRUE(waitUntil(programDeadline, [&] {
    const auto shelved = shelvedPaths();
    for (const auto& item : dropFolderContents()) {
      if (!shelved.contains(item)) return false;
    }
    return true;
  })) << "left without an entry:\n"
      << [&] {
           std::string left;
           for (const auto& item : dropFolderContents()) left += item + "\n";
           return left;
         }()
      << fileContent(dataFolder() / "shelf-files.json");
  EXPECT_EQ(occurrences(fileContent(dataFolder() / "shelf-files.json"), exit.landed), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Exits, PromiseKeptAcrossExit,
    ::testing::Values(
        // file-roller: the member written under its own name before "S".
        ExitAfterTaken{"OnTheShelf", false, {"--file-name", "budget.ods"}, "budget.ods"},
        ExitAfterTaken{"OnTheIcon", true, {"--file-name", "budget.ods"}, "budget.ods"},
        // engrampa: "xds.txt" promised, "S" answered, the member extracted 300 ms later, after the exit.
        ExitAfterTaken{"OnTheShelfWrittenAfterTheAnswer", false,
                       {"--file-name", "xds.txt", "--write-after", "300", "--writes", "notes.txt"}, "notes.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trovane::e2e
