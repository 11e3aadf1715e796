/*
 * Checks which calls each status menu command leads to, and which it must not lead to. A test sets
 * the answers the router may ask for, performs one command, and compares the recorded lines, so
 * the order of calls and the absence of a call count as much as their text. Quitting is the
 * exception: it goes through a callback that the fixture counts separately. The shortcut picker
 * takes two steps, because its choice comes back later through a function that the recorder keeps.
 */
#include "app/shell/AppDelegateMenuCommandRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovane {
namespace {

using Action = StatusMenuCommand::Action;

// Records every effect as one line; answers its questions from fields.
class RecordingEffects final : public StatusMenuCommandEffects {
 public:
  // The fixed names are built in place: GCC 12 at -O3 takes the move of a temporary string
  // longer than its short buffer for an overread (a false positive, gone in GCC 13).
  std::vector<std::string> calls;
  // The three answers start as false, so a command that depends on one of them is held back unless
  // the test sets it first.
  bool undoable = false;
  bool access = false;
  bool updatable = false;
  std::vector<std::string> folders;
  // Folders whose check does not end in time.
  std::vector<std::string> unchecked;
  // Kept when the picker is presented, so that a test can make the user's choice after the command
  // has returned.
  std::function<void(const ShelfSummonHotKey&)> pickerSelect;

  void openShelfFromStatusMenu() override { calls.emplace_back("openShelf"); }
  void clearShelfItems() override { calls.emplace_back("clearShelf"); }
  // The questions answer without adding a line, so a test's expected list holds effects only and
  // does not depend on how often the router asks.
  bool canUndoLastRemoval() const override { return undoable; }
  void undoLastRemoval() override { calls.emplace_back("undo"); }
  void saveDefaultTransferOperation(TransferOperation operation) override {
    calls.push_back("saveOperation " + DefaultTransferOperationPreference::storedValue(operation));
  }
  void setShelfOperation(TransferOperation operation) override { calls.push_back("setOperation " + DefaultTransferOperationPreference::storedValue(operation)); }
  void selectSummonHotKey(const ShelfSummonHotKey& hotKey, bool surface) override {
    // A flag that is set becomes a suffix, so one string comparison covers both the value and
    // whether the shelf is to be surfaced.
    calls.push_back("selectHotKey " + hotKey.storedValue() + (surface ? " surfaced" : ""));
  }
  // A fixed answer that differs from the none used elsewhere: the picker row expects "picker f7",
  // which shows that the router passes this value on as the current one.
  ShelfSummonHotKey lastSelectedSummonHotKey() const override { return ShelfSummonHotKey::functionKey(7); }
  void presentSummonShortcutPicker(const ShelfSummonHotKey& current,
                                   std::function<void(const ShelfSummonHotKey&)> onSelect) override {
    calls.push_back("picker " + current.storedValue());
    pickerSelect = std::move(onSelect);
  }
  void performSelectLanguageCommand(AppLanguage language) override { calls.push_back("language " + rawValueString(language)); }
  void selectShelfTheme(ShelfTheme theme) override { calls.push_back("theme " + rawValueString(theme)); }
  void selectAppearancePreference(AppearancePreference appearance) override {
    calls.push_back("appearance " + rawValueString(appearance));
  }
  void toggleScreenshotCapture() override { calls.emplace_back("toggleScreenshots"); }
  void toggleClipboardCapture() override { calls.emplace_back("toggleClipboard"); }
  void toggleLaunchAtLogin(bool surface) override { calls.push_back(std::string("toggleLogin") + (surface ? " surfaced" : "")); }
  void showFeatureOnboarding() override { calls.emplace_back("guide"); }
  bool inputMonitoringAccess() const override { return access; }
  void restartMonitor(bool request, bool surface) override {
    // The two flags are independent and keep this order; with both set the line reads
    // "restartMonitor asking surfaced".
    calls.push_back(std::string("restartMonitor") + (request ? " asking" : "") + (surface ? " surfaced" : ""));
  }
  void showPermissionOnboarding(bool surface) override {
    calls.push_back(std::string("permissionPanel") + (surface ? " surfaced" : ""));
  }
  void openSystemSettings(const std::string& url) override { calls.push_back("settings " + url); }
  void clearHistory() override { calls.emplace_back("clearHistory"); }
  std::optional<bool> isExistingFolder(const std::string& path) const override {
    // The answer has three values: empty when the check did not end in time, otherwise true or
    // false. The unchecked list is searched first, so a path in both lists counts as unchecked.
    if (std::find(unchecked.begin(), unchecked.end(), path) != unchecked.end()) return std::nullopt;
    return std::find(folders.begin(), folders.end(), path) != folders.end();
  }
  void reportUncheckedHistoryDestination(const Url& url) override { calls.push_back("unchecked " + url.absoluteString()); }
  // Opening records the plain path, while the refused and unchecked lines record the whole URL, so
  // the expected texts also show which form the router hands over.
  void openFolder(const std::string& path) override { calls.push_back("open " + path); }
  void logRefusedHistoryDestination(const Url& url) override { calls.push_back("refused " + url.absoluteString()); }
  bool canCheckForUpdates() const override { return updatable; }
  void checkForUpdates() override { calls.emplace_back("checkUpdates"); }
  void toggleAutomaticUpdateChecks() override { calls.emplace_back("toggleAutomaticUpdates"); }
  void openProblemReport() override { calls.emplace_back("report"); }
};

class RouterTest : public ::testing::Test {
 protected:
  std::vector<std::string> perform(const StatusMenuCommand& command) {
    // Cleared first, so the returned copy holds the lines of this command alone. Answers set in
    // the fields stay as they are.
    effects.calls.clear();
    router.perform(command);
    return effects.calls;
  }

  // Declared before the router, which is built from a reference to it: members are constructed in
  // order of declaration and destroyed in reverse.
  RecordingEffects effects;
  int terminations = 0;
  AppDelegateMenuCommandRouter router{effects, [this] { ++terminations; }};
};

TEST_F(RouterTest, EachCommandReachesItsEffect) {
  using V = std::vector<std::string>;
  const struct {
    const char* name;
    // A command is made either from a plain action or from a small struct that carries a value,
    // which is why the rows below mix both forms.
    StatusMenuCommand command;
    V calls;
  } cases[] = {
      {"default operation", StatusMenuCommand::SelectDefaultOperation{TransferOperation::copy},
       V{"saveOperation copy", "setOperation copy"}},
      {"hot key", StatusMenuCommand::SelectSummonHotKey{ShelfSummonHotKey::none}, V{"selectHotKey none surfaced"}},
      {"language", StatusMenuCommand::SelectLanguage{AppLanguage::english}, V{"language en"}},
      {"theme", StatusMenuCommand::SelectTheme{ShelfTheme::indigoStudio}, V{"theme indigoStudio"}},
      {"appearance", StatusMenuCommand::SelectAppearance{AppearancePreference::dark}, V{"appearance dark"}},
      {"usage", Action::showUsage, V{"guide"}},
      {"open shelf", Action::openShelf, V{"openShelf"}},
      {"clear shelf", Action::clearShelf, V{"clearShelf"}},
      {"undo without a transaction", Action::undoLastRemoval, V{}},
      {"restart without access", Action::restartMonitor, V{"permissionPanel surfaced"}},
      {"input monitoring settings", Action::openInputMonitoringSettings,
       V{"settings x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"}},
      {"configure hot key", Action::configureSummonHotKey, V{"picker f7"}},
      {"screenshots", Action::toggleScreenshotCapture, V{"toggleScreenshots"}},
      {"clipboard", Action::toggleClipboardCapture, V{"toggleClipboard"}},
      {"login item", Action::toggleLaunchAtLogin, V{"toggleLogin surfaced"}},
      {"clear history", Action::clearHistory, V{"clearHistory"}},
      {"check updates without a driver", Action::checkForUpdates, V{}},
      {"automatic updates", Action::toggleAutomaticUpdateChecks, V{"toggleAutomaticUpdates"}},
      {"report", Action::reportProblem, V{"report"}},
  };
  // The answers are all still false here. Undo and the update check therefore expect an empty
  // list, while restarting the monitor expects the permission panel in place of the restart.
  for (const auto& c : cases) EXPECT_EQ(perform(c.command), c.calls) << c.name;
  EXPECT_EQ(terminations, 0);
}

// The same three commands that the table above sees held back, now with their answers true. The
// restart line has no "asking", so access that is already there is not requested again.
TEST_F(RouterTest, PreconditionsThatHoldLetTheCommandThrough) {
  effects.undoable = true;
  effects.access = true;
  effects.updatable = true;
  EXPECT_EQ(perform(Action::undoLastRemoval), std::vector<std::string>{"undo"});
  EXPECT_EQ(perform(Action::restartMonitor), std::vector<std::string>{"restartMonitor surfaced"});
  EXPECT_EQ(perform(Action::checkForUpdates), std::vector<std::string>{"checkUpdates"});
}

TEST_F(RouterTest, QuitTerminatesThroughTheCallback) {
  // An empty list shows that quitting touches none of the effects; only the counter moves.
  EXPECT_TRUE(perform(Action::quit).empty());
  EXPECT_EQ(terminations, 1);
}

TEST_F(RouterTest, ThePickersChoiceIsSelectedWithSurfacing) {
  perform(Action::configureSummonHotKey);
  // An assertion rather than an expectation, because calling an empty std::function throws.
  ASSERT_TRUE(effects.pickerSelect);
  // Drops the "picker f7" line, so that the comparison below sees only what the choice caused.
  effects.calls.clear();
  // The stored form joins the version, the key code and the modifiers: key 40 with command becomes
  // "v1:40:8".
  effects.pickerSelect(ShelfSummonHotKey{40, ShelfSummonHotKey::Modifiers::command});
  EXPECT_EQ(effects.calls, std::vector<std::string>{"selectHotKey v1:40:8 surfaced"});
}

TEST_F(RouterTest, AHistoryDestinationOpensOnlyAnExistingLocalFolder) {
  // Paths are listed as the router asks for them: without the trailing slash of the first URL and
  // with %20 decoded to a space. The same form is what gets opened.
  effects.folders = {"/home/me/Desktop", "/tmp/a b"};
  effects.unchecked = {"/mnt/hung"};
  const struct {
    const char* name;
    std::string url;
    std::vector<std::string> calls;
  } cases[] = {
      {"an existing folder", "file:///home/me/Desktop/", {"open /home/me/Desktop"}},
      {"an escaped path", "file:///tmp/a%20b", {"open /tmp/a b"}},
      {"a folder that is gone", "file:///home/me/Gone", {"refused file:///home/me/Gone"}},
      {"a folder that could not be checked in time", "file:///mnt/hung", {"unchecked file:///mnt/hung"}},
      {"another machine", "file://server/home/me/Desktop", {"refused file://server/home/me/Desktop"}},
      {"a web page", "https://example.org/", {"refused https://example.org/"}},
      {"a command", "x-apple.systempreferences:com.apple", {"refused x-apple.systempreferences:com.apple"}},
  };
  for (const auto& c : cases) {
    const auto url = Url::parse(c.url);
    // Each address has to parse, so that a refusal in the table is the router's decision and not
    // the parser's. A failure here ends the whole test, not just the row.
    ASSERT_TRUE(url) << c.name;
    EXPECT_EQ(perform(StatusMenuCommand::OpenHistoryDestination{*url}), c.calls) << c.name;
  }
}

}  // namespace
}  // namespace trovane
