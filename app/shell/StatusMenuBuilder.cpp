/*
 * Translates a state snapshot into the rows of the status menu, top to bottom: status lines,
 * shelf, preferences, history, updates, problem report and quit. build() lays out the sections and
 * calls one helper for each submenu and for the login row. Each selectable row carries the command
 * it stands for, so nothing is executed here. Check marks, badges and enabled flags are all
 * derived from the state passed in, which means a changed state shows up only in a newly built
 * menu.
 */
#include "app/shell/StatusMenuBuilder.h"

#include "core/model/LocalizedText.h"
#include "core/policy/presentation/ShelfStatusMenuPresentation.h"
#include "core/policy/presentation/TransferHistoryRowPresentation.h"

namespace trovane {

namespace {

using Action = StatusMenuCommand::Action;

// A row that carries a command and a check mark; the submenus use it for their choices, build()
// for its on/off settings.
StatusMenuRow checkedAction(std::string title, StatusMenuCommand command, bool isChecked) {
  StatusMenuRow row = StatusMenuRow::actionRow(std::move(title), std::move(command));
  row.isChecked = isChecked;
  return row;
}

// The parent row has no command of its own. It is enabled so that its submenu can be opened, and
// its badge, when present, sums up the current choice.
StatusMenuRow submenuRow(std::string title, std::optional<std::string> badge, std::vector<StatusMenuRow> submenu) {
  StatusMenuRow row = StatusMenuRow::plainRow(std::move(title), true);
  row.badge = std::move(badge);
  row.submenu = std::move(submenu);
  return row;
}

}  // namespace

std::vector<StatusMenuRow> StatusMenuBuilder::build(const StatusMenuState& state) {
  std::vector<StatusMenuRow> rows;
  // Without a release version the menu starts with the monitor's status line.
  if (state.releaseVersion) {
    rows.push_back(StatusMenuRow::plainRow(L(LocalizedText::format("Trovane {0} 베타", *state.releaseVersion)), false));
  }
  rows.push_back(StatusMenuRow::plainRow(state.monitorStatusText, false));
  rows.push_back(StatusMenuRow::separatorRow());

  rows.push_back(StatusMenuRow::headerRow(L("선반")));
  // Stays empty when no key is chosen or its registration failed, so the presentation gets no key
  // to mention.
  std::optional<std::string> emptyShelfDetail;
  // The key is offered only while it works: a key another program holds opens nothing.
  if (state.summonHotKey != ShelfSummonHotKey::none && state.hotkeyRegistered) {
    emptyShelfDetail = state.summonHotKey.displayTitle();
  }
  const ShelfStatusMenuPresentation shelf(state.itemCount, state.clearableItemCount, state.canUndoLastRemoval,
                                          emptyShelfDetail);
  StatusMenuRow openShelf = StatusMenuRow::actionRow(ShelfStatusMenuPresentation::openShelfTitle(), Action::openShelf);
  openShelf.badge = shelf.itemCountDetail();
  rows.push_back(std::move(openShelf));
  StatusMenuRow clearShelf = StatusMenuRow::actionRow(ShelfStatusMenuPresentation::clearShelfTitle(), Action::clearShelf);
  // Clearing depends on the presentation's answer, which was given the clearable count as well as
  // the total; undo below follows the state's flag directly.
  clearShelf.isEnabled = shelf.canClearShelf();
  rows.push_back(std::move(clearShelf));
  StatusMenuRow undo = StatusMenuRow::actionRow(ShelfStatusMenuPresentation::undoLastRemovalTitle(), Action::undoLastRemoval);
  undo.isEnabled = state.canUndoLastRemoval;
  rows.push_back(std::move(undo));
  rows.push_back(defaultOperationMenu(state));
  rows.push_back(StatusMenuRow::separatorRow());

  rows.push_back(StatusMenuRow::headerRow(L("환경설정")));
  rows.push_back(StatusMenuRow::actionRow(L("감지 다시 시작"), Action::restartMonitor));
  if (state.inputMonitoringGranted) {
    // Granted by the session itself: there is nothing to open, only the state to show.
    rows.push_back(StatusMenuRow::plainRow(L("입력 모니터링: 허용됨"), false));
  } else {
    rows.push_back(StatusMenuRow::actionRow(L("입력 모니터링 권한 열기…"), Action::openInputMonitoringSettings));
  }
  rows.push_back(summonHotKeyMenu(state));
  rows.push_back(checkedAction(L("스크린샷 자동 담기"), Action::toggleScreenshotCapture, state.screenshotCaptureEnabled));
  rows.push_back(checkedAction(L("클립보드 자동 담기"), Action::toggleClipboardCapture, state.clipboardCaptureEnabled));
  rows.push_back(launchAtLoginRow(state));
  rows.push_back(themeMenu(state));
  rows.push_back(appearanceMenu(state));
  rows.push_back(languageMenu(state));
  rows.push_back(StatusMenuRow::actionRow(L("사용법 다시 보기…"), Action::showUsage));
  rows.push_back(StatusMenuRow::separatorRow());

  rows.push_back(historyMenu(state));
  rows.push_back(StatusMenuRow::separatorRow());

  rows.push_back(StatusMenuRow::headerRow(L("업데이트")));
  // Tests whether the setting exists, not whether it is on: an absent value drops the row, while
  // false still shows it, unchecked.
  if (state.automaticallyChecksForUpdates) {
    rows.push_back(checkedAction(L("자동 업데이트 확인"), Action::toggleAutomaticUpdateChecks,
                                 *state.automaticallyChecksForUpdates));
  }
  // A known newer version changes both the title and the badge, but the command stays the same.
  // Whether the row can be chosen is decided separately, by canCheckForUpdates.
  StatusMenuRow check = StatusMenuRow::actionRow(
      state.availableUpdateVersion ? L("업데이트 및 패치노트…") : L("업데이트 확인…"), Action::checkForUpdates);
  check.isEnabled = state.canCheckForUpdates;
  check.badge = state.availableUpdateVersion;
  rows.push_back(std::move(check));
  rows.push_back(StatusMenuRow::separatorRow());

  rows.push_back(StatusMenuRow::actionRow(L("문제 신고…"), Action::reportProblem));
  rows.push_back(StatusMenuRow::separatorRow());
  StatusMenuRow quit = StatusMenuRow::actionRow(L("Trovane 종료"), Action::quit);
  quit.keyEquivalent = "q";
  rows.push_back(std::move(quit));
  return rows;
}

StatusMenuRow StatusMenuBuilder::defaultOperationMenu(const StatusMenuState& state) {
  std::vector<StatusMenuRow> items;
  // Follows the builder's own order, so the automatic choice comes first, then move, then copy.
  for (const TransferOperation operation : defaultOperationOrder) {
    items.push_back(checkedAction(displayTitle(operation), StatusMenuCommand::SelectDefaultOperation{operation},
                                  operation == state.defaultOperation));
  }
  return submenuRow(L("기본 동작"), displayTitle(state.defaultOperation), std::move(items));
}

StatusMenuRow StatusMenuBuilder::summonHotKeyMenu(const StatusMenuState& state) {
  std::vector<StatusMenuRow> items;
  items.push_back(StatusMenuRow::actionRow(L("키 조합 설정…"), Action::configureSummonHotKey));
  items.push_back(StatusMenuRow::separatorRow());
  // Fetched once and reused for each key in the list and for the badge, so all of them are spelled
  // from the same titles.
  const KeyTitles titles = ShelfSummonHotKey::keyTitles();
  // The current key is passed in to obtain the order, and the check mark goes to the entry equal
  // to it.
  for (const ShelfSummonHotKey& key : ShelfSummonHotKey::menuOrder(state.summonHotKey)) {
    items.push_back(checkedAction(key.displayTitle(titles), StatusMenuCommand::SelectSummonHotKey{key},
                                  key == state.summonHotKey));
  }
  // Choosing no key is not a failure, even though nothing is registered then. With a key chosen
  // and registration refused, the badge reports the failure in place of the key, while the key
  // keeps its check mark in the list.
  const bool failed = state.summonHotKey != ShelfSummonHotKey::none && !state.hotkeyRegistered;
  return submenuRow(L("선반 소환 단축키"), failed ? L("등록 실패") : state.summonHotKey.displayTitle(titles),
                    std::move(items));
}

StatusMenuRow StatusMenuBuilder::launchAtLoginRow(const StatusMenuState& state) {
  using Status = LaunchAtLoginMenuPresentation::Status;
  // Checked for the enabled status alone; a login item still waiting for approval appears
  // unchecked, with a badge that says why.
  StatusMenuRow row = checkedAction(L("로그인 시 실행"), Action::toggleLaunchAtLogin,
                                    state.launchAtLoginStatus == Status::enabled);
  row.isEnabled = state.isLaunchAtLoginMutable;
  // A setting that cannot be changed takes precedence: its badge hides a pending approval, and the
  // row is disabled.
  if (!state.isLaunchAtLoginMutable) {
    row.badge = L("QA 격리");
  } else if (state.launchAtLoginStatus == Status::requiresApproval || state.launchAtLoginStatus == Status::notFound) {
    row.badge = L("승인 필요");
  }
  return row;
}

StatusMenuRow StatusMenuBuilder::themeMenu(const StatusMenuState& state) {
  std::vector<StatusMenuRow> items;
  // The same menu detail names a theme in the list and, for the current one, in the parent's
  // badge.
  for (const ShelfTheme theme : ShelfThemes::allCases) {
    items.push_back(checkedAction(ShelfThemes::menuDetail(theme), StatusMenuCommand::SelectTheme{theme},
                                  theme == state.theme));
  }
  return submenuRow(ShelfThemes::menuTitle(), ShelfThemes::menuDetail(state.theme), std::move(items));
}

StatusMenuRow StatusMenuBuilder::appearanceMenu(const StatusMenuState& state) {
  std::vector<StatusMenuRow> items;
  for (const AppearancePreference appearance : AppearancePreferences::allCases) {
    items.push_back(checkedAction(AppearancePreferences::menuDetail(appearance),
                                  StatusMenuCommand::SelectAppearance{appearance}, appearance == state.appearance));
  }
  return submenuRow(AppearancePreferences::menuTitle(), AppearancePreferences::menuDetail(state.appearance),
                    std::move(items));
}

StatusMenuRow StatusMenuBuilder::languageMenu(const StatusMenuState& state) {
  std::vector<StatusMenuRow> items;
  for (const AppLanguage language : allCases<AppLanguage>()) {
    // The check mark and the parent's badge show the selected language, which the running
    // interface may not use yet; the note at the end of the submenu tells the user so.
    items.push_back(checkedAction(AppLanguages::displayName(language), StatusMenuCommand::SelectLanguage{language},
                                  language == state.language));
  }
  items.push_back(StatusMenuRow::separatorRow());
  items.push_back(StatusMenuRow::plainRow(L("다음 실행부터 적용"), false));
  return submenuRow(L("언어"), AppLanguages::displayName(state.language), std::move(items));
}

StatusMenuRow StatusMenuBuilder::historyMenu(const StatusMenuState& state) {
  std::vector<StatusMenuRow> items;
  // An empty history shows one disabled line, with no command to clear it and no count on the
  // parent.
  if (state.history.empty()) {
    items.push_back(StatusMenuRow::plainRow(L("아직 기록 없음"), false));
  } else {
    for (const TransferHistoryRecord& record : state.history) {
      const TransferHistoryRowPresentation presentation(record);
      // A record can be chosen only when the presentation finds a destination to open, which
      // travels inside the command; otherwise its row is plain and disabled.
      StatusMenuRow row = presentation.openableDestination
                              ? StatusMenuRow::actionRow(presentation.title, StatusMenuCommand::OpenHistoryDestination{
                                                                                 *presentation.openableDestination})
                              : StatusMenuRow::plainRow(presentation.title, false);
      row.badge = presentation.detail;
      // The reason is attached just for failed transfers, as a tooltip, since title and detail
      // come from the presentation.
      if (record.operation == TransferHistoryRecord::Operation::failed) row.toolTip = record.failureReason;
      // Anything the presentation does not mark as a failure gets the handed-off swatch.
      row.swatch = presentation.swatch == TransferHistoryRowPresentation::Swatch::failure
                       ? StatusMenuRow::Swatch::failure
                       : StatusMenuRow::Swatch::handedOff;
      items.push_back(std::move(row));
    }
    items.push_back(StatusMenuRow::separatorRow());
    items.push_back(StatusMenuRow::actionRow(L("기록 비우기"), Action::clearHistory));
  }
  std::optional<std::string> badge;
  // Counts the records alone, not the separator or the clearing row: three records give "3".
  if (!state.history.empty()) badge = std::to_string(state.history.size());
  return submenuRow(L("전송 기록"), std::move(badge), std::move(items));
}

}  // namespace trovane
