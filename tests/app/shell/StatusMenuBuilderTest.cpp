/*
 * Checks the rows that StatusMenuBuilder::build makes from a StatusMenuState, as plain data with
 * no window. Each test starts from emptyState(), changes the fields it is about, builds the rows
 * and finds one by its title with row(). Titles are the lookup keys, so the fixture fixes the
 * language to Korean for the length of a test. What is compared is order, enabled and checked
 * state, badges, submenus and the command a row carries; no command is run.
 */
#include "app/shell/StatusMenuBuilder.h"
#include "core/model/AppLocalization.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace trovane {
namespace {

using Action = StatusMenuCommand::Action;
using Kind = StatusMenuRow::Kind;

class StatusMenuBuilderTest : public ::testing::Test {
 protected:
  // The language is set through a call that takes no state object, so it outlasts the test.
  // Without TearDown, later tests in the same process would still get Korean titles.
  void SetUp() override { AppLocalization::configure(AppLanguage::korean); }
  void TearDown() override { AppLocalization::configure(AppLanguage::system); }

  // Fields not set here keep their defaults, and tests lean on that: no release version, no input
  // access, no update driver, no history. The hot key is F6 and registered, so a test about a
  // failed key has to turn hotkeyRegistered off itself.
  static StatusMenuState emptyState() {
    StatusMenuState state;
    state.monitorStatusText = "감지: 감지 실행 중";
    state.summonHotKey = ShelfSummonHotKey::functionKey(6);
    state.hotkeyRegistered = true;
    return state;
  }

  // The top-level row of that title.
  static const StatusMenuRow& row(const std::vector<StatusMenuRow>& rows, const std::string& title) {
    // The whole title must match, and rows inside submenus are not searched. If two rows shared a
    // title, the first would be taken.
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const StatusMenuRow& r) { return r.title == title; });
    // GoogleTest reports the exception as a failure of this test, with the missing title in the
    // message, where dereferencing end() would be undefined.
    if (found == rows.end()) throw std::runtime_error("no row " + title);
    // The reference points into `rows`. A caller that passes a temporary vector must copy the row
    // in the same statement.
    return *found;
  }
  static std::vector<std::string> titles(const std::vector<StatusMenuRow>& rows) {
    std::vector<std::string> all;
    // Separators get a visible mark, so that their places are part of the comparison too.
    for (const auto& r : rows) all.push_back(r.kind == Kind::separator ? "---" : r.title);
    return all;
  }
};

TEST_F(StatusMenuBuilderTest, ListsTheRowsInOrderWithTheirCommands) {
  StatusMenuState state = emptyState();
  state.releaseVersion = "1.4";
  const auto rows = StatusMenuBuilder::build(state);
  // The full list is compared, so adding, dropping or moving a row fails here. The row on what
  // shaking needs is listed because input access is not granted by default.
  EXPECT_EQ(titles(rows), (std::vector<std::string>{
                              "Trovane 1.4 베타", "감지: 감지 실행 중", "---", "선반", "선반 열기", "선반 비우기",
                              "마지막 제거 되돌리기", "기본 동작", "---", "환경설정", "감지 다시 시작",
                              "흔들기에 필요한 것…", "선반 소환 단축키", "스크린샷 자동 담기", "클립보드 자동 담기",
                              "로그인 시 실행", "테마", "화면 모드", "언어", "사용법 다시 보기…", "---", "전송 기록", "---",
                              "업데이트", "업데이트 확인…", "---", "문제 신고…", "---", "Trovane 종료"}));
  // The version and monitor lines inform and cannot be chosen.
  EXPECT_FALSE(rows[0].isEnabled);
  EXPECT_FALSE(rows[1].isEnabled);
  EXPECT_EQ(row(rows, "선반").kind, Kind::header);
  // The row's command is optional. Comparing it with a value also fails when the row has none.
  EXPECT_EQ(row(rows, "선반 열기").command, StatusMenuCommand(Action::openShelf));
  EXPECT_EQ(row(rows, "문제 신고…").command, StatusMenuCommand(Action::reportProblem));
  EXPECT_EQ(row(rows, "Trovane 종료").command, StatusMenuCommand(Action::quit));
  // The row holds the bare letter; the menu built from it adds Control, as StatusMenuTest.cpp
  // checks.
  EXPECT_EQ(row(rows, "Trovane 종료").keyEquivalent, "q");
  // Without an update driver the update item is there but disabled, and no automatic-check row.
  EXPECT_FALSE(row(rows, "업데이트 확인…").isEnabled);

  // Without a release version the menu starts with the monitor line.
  EXPECT_EQ(StatusMenuBuilder::build(emptyState()).front().title, "감지: 감지 실행 중");
}

TEST_F(StatusMenuBuilderTest, InputAccessShowsItsStateWhenGrantedAndSaysWhatIsNeededOtherwise) {
  StatusMenuState state = emptyState();
  state.inputMonitoringGranted = true;
  // Copied with `const auto`, not bound to a reference, because the vector from build() is gone at
  // the end of this statement.
  const auto granted = row(StatusMenuBuilder::build(state), "흔들기 입력: 이 X11 세션에서 사용 가능");
  EXPECT_FALSE(granted.isEnabled);
  EXPECT_FALSE(granted.command.has_value()) << "no command that cannot work";
  // The granted line takes the place of the request and does not join it. Absence is checked by a
  // scan, as row() would throw on a title that is not there.
  for (const auto& shown : StatusMenuBuilder::build(state)) EXPECT_NE(shown.title, "흔들기에 필요한 것…");

  state.inputMonitoringGranted = false;
  const auto denied = row(StatusMenuBuilder::build(state), "흔들기에 필요한 것…");
  EXPECT_TRUE(denied.isEnabled);
  EXPECT_EQ(denied.command, StatusMenuCommand(StatusMenuCommand::Action::openInputMonitoringSettings));
}

TEST_F(StatusMenuBuilderTest, ShelfRowsFollowTheShelf) {
  // The badge is the entry count when there are entries, else the name of a registered hot key,
  // else nothing. So 3 entries with F6 give "3개", 0 entries with F6 give "F6", and 0 entries with
  // F6 unregistered give no badge.
  const struct {
    const char* name;
    int itemCount;
    // How many entries a clear would remove, which can be less than itemCount. With 2 pinned
    // entries it is 0: the badge still counts 2, but the clear row is disabled.
    std::optional<int> clearable;
    ShelfSummonHotKey hotKey;
    bool registered;
    // An unset value demands that the row has no badge at all; an empty string would not match it.
    std::optional<std::string> badge;
    bool clearEnabled;
  } cases[] = {
      {"empty with F6", 0, 0, ShelfSummonHotKey::functionKey(6), true, "F6", false},
      {"empty with F6 held by another program", 0, 0, ShelfSummonHotKey::functionKey(6), false, std::nullopt, false},
      {"empty without a hot key", 0, 0, ShelfSummonHotKey::none, false, std::nullopt, false},
      {"three entries", 3, 3, ShelfSummonHotKey::functionKey(6), true, "3개", true},
      {"three entries, F6 held elsewhere", 3, 3, ShelfSummonHotKey::functionKey(6), false, "3개", true},
      {"only pinned entries", 2, 0, ShelfSummonHotKey::none, false, "2개", false},
  };
  for (const auto& c : cases) {
    StatusMenuState state = emptyState();
    state.itemCount = c.itemCount;
    state.clearableItemCount = c.clearable;
    state.summonHotKey = c.hotKey;
    state.hotkeyRegistered = c.registered;
    const auto rows = StatusMenuBuilder::build(state);
    EXPECT_EQ(row(rows, "선반 열기").badge, c.badge) << c.name;
    EXPECT_EQ(row(rows, "선반 비우기").isEnabled, c.clearEnabled) << c.name;
  }
}

TEST_F(StatusMenuBuilderTest, SubmenusListTheirChoicesWithTheCurrentOneChecked) {
  StatusMenuState state = emptyState();
  state.defaultOperation = TransferOperation::copy;
  state.theme = ShelfTheme::warmShelf;
  state.language = AppLanguage::english;
  const auto rows = StatusMenuBuilder::build(state);

  const auto& operations = row(rows, "기본 동작");
  EXPECT_EQ(operations.badge, "복사");
  // ASSERT stops the test here if the size is wrong, since the loop below indexes the submenu.
  ASSERT_EQ(operations.submenu.size(), 3u);
  const TransferOperation order[] = {TransferOperation::auto_, TransferOperation::move, TransferOperation::copy};
  // Copy is the current operation, so the row at index 2 must be checked and those at 0 and 1 must
  // not.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(operations.submenu[i].command, StatusMenuCommand(StatusMenuCommand::SelectDefaultOperation{order[i]}));
    EXPECT_EQ(operations.submenu[i].isChecked, order[i] == TransferOperation::copy);
  }

  const auto& themes = row(rows, "테마");
  ASSERT_EQ(themes.submenu.size(), 4u);
  EXPECT_TRUE(themes.submenu[1].isChecked);
  EXPECT_EQ(themes.submenu[1].command, StatusMenuCommand(StatusMenuCommand::SelectTheme{ShelfTheme::warmShelf}));

  const auto& languages = row(rows, "언어");
  // The last of the five rows is no language but a disabled note that the choice applies from the
  // next launch.
  ASSERT_EQ(languages.submenu.size(), 5u);
  EXPECT_TRUE(languages.submenu[2].isChecked);
  EXPECT_EQ(languages.submenu[4].title, "다음 실행부터 적용");
  EXPECT_FALSE(languages.submenu[4].isEnabled);

  const auto& hotKeys = row(rows, "선반 소환 단축키");
  EXPECT_EQ(hotKeys.badge, "F6");
  // The list of keys starts at index 2, after the row that configures a key and a separator.
  EXPECT_EQ(hotKeys.submenu[0].command, StatusMenuCommand(Action::configureSummonHotKey));
  EXPECT_EQ(hotKeys.submenu[1].kind, Kind::separator);
  // none, F5, F6, ...: F6 is checked.
  EXPECT_EQ(hotKeys.submenu[2].command, StatusMenuCommand(StatusMenuCommand::SelectSummonHotKey{ShelfSummonHotKey::none}));
  // Two rows come before the keys and F6 is the third key, so its index is 2 + 2 = 4.
  EXPECT_TRUE(hotKeys.submenu[4].isChecked);
}

TEST_F(StatusMenuBuilderTest, AHotKeyThatFailedToRegisterShowsTheFailureAndACustomKeyJoinsTheList) {
  StatusMenuState state = emptyState();
  // A key with a modifier is not among the function keys offered by default. The builder adds it
  // at the end of the submenu, so the current key still has a row to check.
  const ShelfSummonHotKey commandK{40, ShelfSummonHotKey::Modifiers::command};
  state.summonHotKey = commandK;
  state.hotkeyRegistered = false;
  const auto rows = StatusMenuBuilder::build(state);
  const auto& hotKeys = row(rows, "선반 소환 단축키");
  // The failure takes the badge where the key's name would stand.
  EXPECT_EQ(hotKeys.badge, "등록 실패");
  EXPECT_EQ(hotKeys.submenu.back().command, StatusMenuCommand(StatusMenuCommand::SelectSummonHotKey{commandK}));
  EXPECT_TRUE(hotKeys.submenu.back().isChecked);

  // No key: nothing to fail.
  state.summonHotKey = ShelfSummonHotKey::none;
  // hotkeyRegistered is still false here, so it is the missing key alone that keeps the failure
  // badge away.
  const auto noKey = StatusMenuBuilder::build(state);
  EXPECT_NE(row(noKey, "선반 소환 단축키").badge, "등록 실패");
}

TEST_F(StatusMenuBuilderTest, LaunchAtLoginRowFollowsTheLoginItem) {
  using Status = LaunchAtLoginMenuPresentation::Status;
  const struct {
    const char* name;
    // When false, the row is disabled and badged as a QA run, while the check mark still shows the
    // real status.
    bool isMutable;
    // Of the statuses tried, just `enabled` checks the row. `notFound` gets the same badge as
    // `requiresApproval`, and both leave the row enabled.
    Status status;
    bool checked, enabled;
    std::optional<std::string> badge;
  } cases[] = {
      {"QA run", false, Status::enabled, true, false, "QA 격리"},
      {"not registered", true, Status::notRegistered, false, true, std::nullopt},
      {"enabled", true, Status::enabled, true, true, std::nullopt},
      {"needs approval", true, Status::requiresApproval, false, true, "승인 필요"},
      {"someone else's file", true, Status::notFound, false, true, "승인 필요"},
  };
  for (const auto& c : cases) {
    StatusMenuState state = emptyState();
    state.isLaunchAtLoginMutable = c.isMutable;
    state.launchAtLoginStatus = c.status;
    const auto rows = StatusMenuBuilder::build(state);
    const auto& login = row(rows, "로그인 시 실행");
    EXPECT_EQ(login.isChecked, c.checked) << c.name;
    EXPECT_EQ(login.isEnabled, c.enabled) << c.name;
    EXPECT_EQ(login.badge, c.badge) << c.name;
    // The command is there even on the disabled row, so whoever shows the row has to respect
    // isEnabled.
    EXPECT_EQ(login.command, StatusMenuCommand(Action::toggleLaunchAtLogin)) << c.name;
  }
}

TEST_F(StatusMenuBuilderTest, HistoryRowsOpenOnlyKnownDestinations) {
  StatusMenuState empty = emptyState();
  const auto emptyRows = StatusMenuBuilder::build(empty);
  const auto& none = row(emptyRows, "전송 기록");
  // An empty history has no badge, not a "0", and its submenu holds one disabled placeholder.
  EXPECT_FALSE(none.badge);
  ASSERT_EQ(none.submenu.size(), 1u);
  EXPECT_EQ(none.submenu[0].title, "아직 기록 없음");
  EXPECT_FALSE(none.submenu[0].isEnabled);

  StatusMenuState state = emptyState();
  TransferHistoryRecord failed;
  failed.operation = TransferHistoryRecord::Operation::failed;
  failed.itemName = "a.txt";
  failed.failureReason = "원본이 사라졌습니다";
  TransferHistoryRecord handedOff;
  handedOff.itemName = "b.txt";
  // Differs from handedOff in the destination folder alone, which is what makes a history row open
  // something.
  TransferHistoryRecord delivered = handedOff;
  delivered.destinationFolderURL = Url::fileUrl("/home/me/Desktop", true);
  state.history = {failed, handedOff, delivered};
  const auto rows = StatusMenuBuilder::build(state);
  const auto& history = row(rows, "전송 기록");
  EXPECT_EQ(history.badge, "3");
  // Three records and two closing rows make 5. The records keep the order of state.history, and
  // the clear command comes last.
  ASSERT_EQ(history.submenu.size(), 5u);
  EXPECT_EQ(history.submenu[0].swatch, StatusMenuRow::Swatch::failure);
  EXPECT_EQ(history.submenu[0].toolTip, "원본이 사라졌습니다");
  EXPECT_FALSE(history.submenu[0].isEnabled);
  EXPECT_EQ(history.submenu[1].swatch, StatusMenuRow::Swatch::handedOff);
  EXPECT_FALSE(history.submenu[1].isEnabled);
  EXPECT_FALSE(history.submenu[1].command);
  EXPECT_TRUE(history.submenu[2].isEnabled);
  // The command carries the folder itself, so running it needs no lookup in the history, which may
  // have changed by then.
  EXPECT_EQ(history.submenu[2].command,
            StatusMenuCommand(StatusMenuCommand::OpenHistoryDestination{*Url::fileUrl("/home/me/Desktop", true)}));
  EXPECT_EQ(history.submenu[4].command, StatusMenuCommand(Action::clearHistory));
}

TEST_F(StatusMenuBuilderTest, UpdateRowsFollowTheUpdateDriver) {
  StatusMenuState state = emptyState();
  state.canCheckForUpdates = true;
  state.automaticallyChecksForUpdates = true;
  state.availableUpdateVersion = "2.0";
  const auto rows = StatusMenuBuilder::build(state);
  // This row exists because updates can be checked; the list in the first test, without a driver,
  // lacks it.
  EXPECT_TRUE(row(rows, "자동 업데이트 확인").isChecked);
  // With a version available the item has another title than in the first test, and its badge
  // names that version.
  const auto& check = row(rows, "업데이트 및 패치노트…");
  EXPECT_TRUE(check.isEnabled);
  EXPECT_EQ(check.badge, "2.0");
}

}  // namespace
}  // namespace trovane
