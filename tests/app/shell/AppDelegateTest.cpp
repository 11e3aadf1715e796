// The application delegate as the program assembles it: the real shelf window and view, the real
// status menu rows and menu, the real guide; only the desktop (settings, log, the relaunch
// helper's process) is a fake. A QA launch keeps every test away from the user's files.
#include "app/capture/ClipboardWatcher.h"
#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfThemePalette.h"
#include "app/onboarding/FeatureOnboardingView.h"
#include "app/onboarding/OnboardingCoordinator.h"
#include "app/shelf/ShelfOverlayView.h"
#include "app/shelf/ShelfResultHUD.h"
#include "app/shelf/ShelfView.h"
#include "app/preferences/EphemeralTrovanePreferences.h"
#include "app/shell/TrovaneServices.h"
#include "app/shell/qt/AppDelegate.h"
#include "core/model/LocalizedText.h"
#include "core/model/ShelfFilePersistenceState.h"
#include "platform/fake/FakeDesktopSettings.h"
#include "platform/fake/FakeLogger.h"
#include "tests/core/model/ShelfFixtures.h"
#include "tests/support/ProcessEventsUntil.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trovane {
namespace {

// Launching is a separate step, not part of the construction, so that a test can first change the
// stored preferences, the configuration or the helper's result. The accessors below dereference
// the delegate and need launch() to have run.
class AppDelegateTest : public ::testing::Test {
 protected:
  AppDelegateTest() { configuration.qaStateRootURL = stateRoot.path(); }

  ~AppDelegateTest() override {
    // The delegate was given a plain pointer to the services, so it has to go first. Both must be
    // gone before the localization is put back.
    delegate.reset();
    // The program's services set the process-wide localization; the test program's comes back.
    services.reset();
    AppLocalization::setEnglishTable(&programTable);
    AppLocalization::setPreferredLanguagesSource(nullptr);
    AppLocalization::configure(AppLanguage::system);
  }

  AppDelegate& launch() {
    // The services are created before the delegate that uses them, and both stay in the fixture so
    // that they outlive this call.
    services = std::make_unique<TrovaneServices>();
    AppDelegate::Context context;
    context.services = services.get();
    context.logger = &logger;
    // The delegate gets the fixture's own preferences, so a test can store values before the
    // launch and read afterwards what the program wrote.
    context.makePreferences = [this] { return preferences; };
    context.desktopSettings = &desktop;
    // Each start is recorded even when it is made to fail. A default std::error_code means
    // success, so a test has to set the error to get the failure path.
    context.startRelaunchHelper = [this](const AppRelauncher::Command& command) {
      helperStarts.push_back(command);
      return helperStartError;
    };
    // Ending the program only raises a counter; the test process and its event loop go on.
    context.terminate = [this] { ++terminations; };
    delegate = std::make_unique<AppDelegate>(configuration, std::move(context));
    delegate->applicationDidFinishLaunching();
    return *delegate;
  }

  ShelfView& shelfView() const { return *delegate->shelfController().shelfView(); }

  // The status menu as the tray would show it now.
  std::unique_ptr<QMenu> statusMenu() const {
    auto menu = std::make_unique<QMenu>();
    // The menu is filled anew on each call, so its enabled and checked states are those of this
    // moment. A test that changes something has to ask for another menu to see it.
    delegate->statusItem()->onFillKeptMenu(*menu);
    return menu;
  }

  // The item whose title (before any badge) is `title`, in `menu` or its submenus.
  static QAction* item(const QMenu& menu, const std::string& title) {
    for (QAction* action : menu.actions()) {
      // Qt separates a badge or shortcut from the title with a tab, so "Title\tF7" is found as
      // "Title".
      if (action->text().section(QLatin1Char('\t'), 0, 0) == QString::fromStdString(title)) return action;
      // The search goes depth first and an item's own title is compared before its submenu is
      // entered, so the first match in menu order wins.
      if (action->menu()) {
        if (QAction* found = item(*action->menu(), title)) return found;
      }
    }
    return nullptr;
  }

  // Chooses an item of the status menu; the command runs once the menu has closed.
  void choose(const std::string& title) {
    // The menu owns its actions and has to stay alive until the action has been triggered.
    const auto menu = statusMenu();
    QAction* action = item(*menu, title);
    // A failed assertion leaves only this helper; the calling test goes on. Since the command runs
    // later, callers process events before they look at its result.
    ASSERT_NE(action, nullptr) << title;
    ASSERT_TRUE(action->isEnabled()) << title;
    action->trigger();
  }

  // Runs the event loop until every timer due by `milliseconds` from now has fired.
  static void runTimersDueWithin(int milliseconds) {
    bool passed = false;
    // The local flag is captured by reference, which works because the function stays here while
    // the timer is pending. The limit leaves 5 seconds of slack: for 600 ms it is 5600 ms.
    QTimer::singleShot(milliseconds, [&passed] { passed = true; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return passed; }, milliseconds + 5000));
  }

  // Bound while the fixture is constructed, before launch() can install the program's own table.
  // The destructor hands back this table's address, not a copy.
  const AppLocalization::EnglishTable& programTable = AppLocalization::english();
  testing::TemporaryFolder stateRoot;
  testing::TemporaryFolder files;
  TrovaneLaunchConfiguration configuration;
  FakeLogger logger;
  FakeDesktopSettings desktop;
  std::shared_ptr<EphemeralTrovanePreferences> preferences = std::make_shared<EphemeralTrovanePreferences>();
  std::vector<AppRelauncher::Command> helperStarts;
  std::error_code helperStartError;
  int terminations = 0;
  std::unique_ptr<TrovaneServices> services;
  std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateTest, TheStoredThemeColoursTheShelfAndTheResultDisplayAndAChosenThemeRecoloursBoth) {
  preferences->set(PropertyListValue(std::string("warmShelf")), TrovanePreferenceKeys::shelfTheme);
  launch();
  EXPECT_EQ(shelfView().theme(), ShelfTheme::warmShelf);
  EXPECT_EQ(delegate->resultHUD().theme(), ShelfTheme::warmShelf);
  // Resolved for the appearance the desktop has now, so the expected colour follows a light or a
  // dark setting alike.
  const auto warm = ShelfThemePalette::resolved(ShelfTheme::warmShelf, DesktopPreferencesCenter::appearance());
  EXPECT_EQ(shelfView().overlay().dropAppearance().border, warm.ink.withAlpha(0.14).resolved());

  // The menu titles its themes by this detail text, so the same function gives the title to look
  // for.
  choose(ShelfThemes::menuDetail(ShelfTheme::indigoStudio));
  // The command needs the event loop to run. The written preference is the sign that it has, and
  // the colours are then checked without a further wait.
  ASSERT_TRUE(testing::processEventsUntil([&] { return preferences->string(TrovanePreferenceKeys::shelfTheme) ==
                                                        std::optional<std::string>("indigoStudio"); }));
  EXPECT_EQ(shelfView().theme(), ShelfTheme::indigoStudio);
  EXPECT_EQ(delegate->resultHUD().theme(), ShelfTheme::indigoStudio);
  const auto menu = statusMenu();
  EXPECT_TRUE(item(*menu, ShelfThemes::menuDetail(ShelfTheme::indigoStudio))->isChecked());
}

TEST_F(AppDelegateTest, AnUnknownStoredThemeShowsTheDefaultTheme) {
  // A name that is no theme must fall back to the default in both places, the shelf and the result
  // display, instead of leaving them different.
  preferences->set(PropertyListValue(std::string("sepia")), TrovanePreferenceKeys::shelfTheme);
  launch();
  EXPECT_EQ(shelfView().theme(), ShelfTheme::nativeTeal);
  EXPECT_EQ(delegate->resultHUD().theme(), ShelfTheme::nativeTeal);
}

TEST_F(AppDelegateTest, TheMenuUndoesTheLastRemovalOnlyWhileThereIsOne) {
  // The shelf takes these files in during the launch, so they have to be set and exist on disk
  // before it.
  configuration.qaShelfFixtureURLs = {files.write("one.txt"), files.write("two.txt")};
  launch();
  ASSERT_EQ(shelfView().items().size(), 2u);
  const std::string undo = L("마지막 제거 되돌리기");
  {
    const auto menu = statusMenu();
    ASSERT_NE(item(*menu, undo), nullptr);
    EXPECT_FALSE(item(*menu, undo)->isEnabled()) << "nothing was removed yet";
  }

  // The first item is removed, not the last, so that the check after the undo can tell a return to
  // the old place from an append at the end.
  const Uuid removed = shelfView().items().front().id();
  shelfView().cancelItem(removed);
  ASSERT_EQ(shelfView().items().size(), 1u);
  EXPECT_TRUE(delegate->statusMenuState().canUndoLastRemoval);
  // choose() itself asserts that the item is enabled, which covers the change from the disabled
  // state seen before the removal.
  choose(undo);
  ASSERT_TRUE(testing::processEventsUntil([&] { return shelfView().items().size() == 2u; }));
  EXPECT_EQ(shelfView().items().front().id(), removed);

  const auto menu = statusMenu();
  EXPECT_FALSE(item(*menu, undo)->isEnabled()) << "the removal was undone";
}

TEST_F(AppDelegateTest, TheGuidesRelaunchStartsTheHelperAndEndsThisProcess) {
  launch();
  delegate->showFeatureOnboarding();
  // Performs the guide's action directly, without a click, so what is tested is the way from the
  // action to the helper.
  delegate->onboarding().performOnboarding(OnboardingAction{OnboardingAction::Relaunch{}});
  ASSERT_EQ(helperStarts.size(), 1u);
  EXPECT_EQ(helperStarts.front().executable, "/bin/sh");
  // The arguments are the shell, -c, the script and then the helper's name, which the shell takes
  // as $0. Hence index 3.
  EXPECT_EQ(helperStarts.front().arguments.at(3), AppRelauncher::helperName);
  EXPECT_EQ(terminations, 1);
  EXPECT_EQ(delegate->onboarding().practiceStatus(), "") << "no failure text";
}

TEST_F(AppDelegateTest, AFailedRelaunchKeepsTheProgramAndSaysSo) {
  helperStartError = std::make_error_code(std::errc::no_such_file_or_directory);
  launch();
  delegate->showFeatureOnboarding();
  delegate->onboarding().performOnboarding(OnboardingAction{OnboardingAction::Relaunch{}});
  EXPECT_EQ(helperStarts.size(), 1u);
  // The program may end only once the helper has started; otherwise nothing would be left to open
  // it again.
  EXPECT_EQ(terminations, 0);
  EXPECT_EQ(delegate->onboarding().practiceStatus(),
            L("Trovane을 다시 열지 못했습니다. 메뉴 막대에서 Trovane을 종료한 뒤 직접 다시 여십시오."));
}

TEST_F(AppDelegateTest, AnEmptyShelfHidesAfterADragOnlyWhenNoDragHoversOverIt) {
  launch();
  delegate->openShelfFromStatusMenu();
  ASSERT_TRUE(delegate->shelfController().isVisible());
  const ShelfRect frame = delegate->shelfController().frame();
  // 200 points left of and above the frame's corner, so the place where the drag ends gives no
  // reason to keep the shelf open. Only the hovering drag can.
  const ShelfPoint away{frame.x - 200, frame.y - 200};

  // Another program's drag hovers over the empty shelf when the global drag ends elsewhere.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(files.write("hover.txt")))});
  QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers the event before it returns, so the hover state can be checked at once.
  QApplication::sendEvent(&shelfView(), &enter);
  ASSERT_TRUE(shelfView().isDragOverShelf());
  delegate->dragEnded(away);
  // Showing that something does not happen takes time: a hide that was put off by up to 600 ms
  // would have run by the end of this wait.
  runTimersDueWithin(600);
  EXPECT_TRUE(delegate->shelfController().isVisible()) << "a drag still hovers over the shelf";

  QDragLeaveEvent leave;
  QApplication::sendEvent(&shelfView(), &leave);
  ASSERT_FALSE(shelfView().isDragOverShelf());
  // The same call with the same point as before; only the hover has ended, so that alone makes the
  // difference.
  delegate->dragEnded(away);
  EXPECT_TRUE(testing::processEventsUntil([&] { return !delegate->shelfController().isVisible(); }));
}

TEST_F(AppDelegateTest, ClipboardAccessDeniedShowsInTheOpenGuide) {
  launch();
  delegate->showFeatureOnboarding();
  const FeatureOnboardingView* guide = delegate->onboarding().featureOnboarding().content();
  ASSERT_NE(guide, nullptr);
  const std::string denied = L("클립보드 접근이 거부되었습니다. 시스템 설정을 확인하십시오.");
  // Checked beforehand, so that finding the text later is due to the callback and not to the
  // guide's initial status.
  ASSERT_EQ(guide->settings().captureStatus.find(denied), std::string::npos);
  // Calls the watcher's callback directly, since a real denial would depend on the desktop the
  // test runs on.
  delegate->clipboardWatcher().onAccessDenied();
  EXPECT_NE(guide->settings().captureStatus.find(denied), std::string::npos);
}

// A normal launch reads the stored shelf off the GUI thread: an entry put on the shelf before it
// arrives ends up after the stored ones, and the save asked for then writes all of them.
TEST_F(AppDelegateTest, AnEntryStoredBeforeTheStoredShelfArrivesEndsUpAfterItAndIsSavedWithIt) {
  // Every folder of the user's is one of the test's.
  std::vector<std::pair<std::string, std::optional<std::string>>> previous;
  for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                               "XDG_RUNTIME_DIR"}) {
    const char* value = std::getenv(variable);
    // A variable that was not set is kept apart from one set to an empty text, because restoring
    // them takes different calls.
    previous.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
    const auto folder = files.path() / "user" / variable;
    std::filesystem::create_directories(folder);
    // Replaces the permissions with 0700, the mode that the XDG specification demands of the
    // runtime folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ::setenv(variable, folder.c_str(), 1);
  }
  // The destructor puts the variables back on every way out of the test, including the early
  // return of a failed assertion. Otherwise later tests in this process would inherit these
  // folders.
  struct RestoreEnvironment {
    std::vector<std::pair<std::string, std::optional<std::string>>>& previous;
    ~RestoreEnvironment() {
      for (const auto& [variable, value] : previous) {
        if (value) {
          ::setenv(variable.c_str(), value->c_str(), 1);
        } else {
          ::unsetenv(variable.c_str());
        }
      }
    }
  } restoreEnvironment{previous};
  // Undoes what the fixture's constructor set. With a QA root the launch would not use the normal
  // location of the stored shelf.
  configuration.qaStateRootURL.reset();
  ASSERT_FALSE(configuration.isQA());
  std::optional<std::filesystem::path> statePath;
  {
    // These services only help to work out the path and are gone at the end of the block, before
    // launch() creates its own. They have to come after the environment changes, or the path could
    // lie in the user's real folders.
    const TrovaneServices program;
    statePath = ShelfFileStateStore::defaultStateURL(program.environment(), program.identity());
  }
  ASSERT_TRUE(statePath);
  const auto first = testing::textEntry("stored first");
  const auto second = testing::textEntry("stored second");
  std::filesystem::create_directories(statePath->parent_path());
  // The stream is a temporary that closes at the end of the statement, so the whole document is in
  // the file before the launch reads it.
  std::ofstream(*statePath) << ShelfFilePersistenceState::fromEntries({first, second}, {}).encoded();

  launch();
  // Before the stored shelf has been applied (that takes the event loop), the user adds a scrap.
  delegate->shelfController().storeSnapshot(testing::textSnapshot("added at launch"), ShelfPoint{300, 300},
                                            TransferOperation::copy, 0);
  // No events have been processed since the launch, so the scrap is still alone on the shelf. Its
  // id is kept to recognise it once the stored entries have joined.
  ASSERT_EQ(shelfView().entries().size(), 1u);
  const Uuid added = shelfView().entries()[0].id;
  // The stored entries join the one added meanwhile.
  ASSERT_TRUE(testing::processEventsUntil([&] { return shelfView().entries().size() >= 3u; }));
  const auto entries = shelfView().entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, first.id);
  EXPECT_EQ(entries[1].id, second.id);
  EXPECT_EQ(entries[2].id, added);

  delegate->applicationWillTerminate();
  // Has to come before the file is read, since a save could otherwise still be under way.
  delegate.reset();  // its store finishes the saves
  std::ifstream file(*statePath, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto document = ShelfFilePersistenceState::decoded(saved);
  ASSERT_EQ(document.entries().size(), 3u);
  EXPECT_EQ(document.entries()[0].id, first.id);
  EXPECT_EQ(document.entries()[2].id, added);
}

}  // namespace
}  // namespace trovane
