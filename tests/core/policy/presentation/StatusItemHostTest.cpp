/*
 * Checks which kind of tray carries the status icon and what the user is told when there is none.
 * A fake supplies the two facts the decision reads, an XEmbed tray manager and a StatusNotifier
 * watcher, so no desktop is needed. The chosen host then selects the log line, and the notice
 * depends on the summon hot key and the interface language.
 */
#include "core/policy/presentation/StatusItemHost.h"

#include "core/model/AppLocalization.h"
#include "platform/fake/FakeTrayAvailability.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

TEST(StatusItemHostTest, TheTrayIsChosenByWhatTheDesktopOffers) {
  const struct {
    const char* desktop;
    bool xembed;
    bool statusNotifier;
    StatusItemHost host;
    // Only the start of the log line is fixed, so the rest can be reworded without touching this
    // table.
    const char* logStart;
  } cases[] = {
      {"an XEmbed tray (Xfce, MATE, LXDE)", true, false, StatusItemHost::xembedTray, "The status icon docks into the XEmbed"},
      {"a StatusNotifierItem host (KDE, GNOME with AppIndicator)", false, true, StatusItemHost::statusNotifierHost,
       "The status icon is a StatusNotifierItem"},
      {"both: the XEmbed tray takes drops", true, true, StatusItemHost::xembedTray, "The status icon docks into the XEmbed"},
      {"neither (GNOME without the extension)", false, false, StatusItemHost::none, "No tray: neither"},
  };
  for (const auto& c : cases) {
    // A new fake for each case, so no flag carries over from the previous desktop.
    FakeTrayAvailability trays;
    trays.xembedTrayManager = c.xembed;
    trays.statusNotifierWatcher = c.statusNotifier;
    const StatusItemHost host = StatusItemHosts::decide(trays);
    EXPECT_EQ(host, c.host) << c.desktop;
    EXPECT_TRUE(StatusItemHosts::logLine(host).starts_with(c.logStart)) << c.desktop << ": " << StatusItemHosts::logLine(host);
  }
}

TEST(StatusItemHostTest, TheNoTrayNoticeSaysHowToReachTheShelf) {
  const auto f6 = ShelfSummonHotKey::functionKey(6);
  {
    const AppLocalization::OverrideLanguage english(AppLanguage::english);
    EXPECT_EQ(StatusItemHosts::noTrayNotice(f6), "This desktop has no tray for the Trovane icon — press F6 to open the shelf.");
    // Without a hot key there is no key to name, so the notice offers starting the program again
    // instead.
    EXPECT_EQ(StatusItemHosts::noTrayNotice(ShelfSummonHotKey::none),
              "This desktop has no tray for the Trovane icon — start Trovane again to open the shelf.");
  }
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  EXPECT_EQ(StatusItemHosts::noTrayNotice(f6), "이 데스크톱에는 Trovane 아이콘을 둘 트레이가 없습니다 — F6 키로 선반을 여십시오.");
  EXPECT_EQ(StatusItemHosts::noTrayNotice(ShelfSummonHotKey::none),
            "이 데스크톱에는 Trovane 아이콘을 둘 트레이가 없습니다 — Trovane을 다시 실행하면 선반이 열립니다.");
}

}  // namespace
}  // namespace trovane
