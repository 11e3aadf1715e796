/*
 * Decides where the status icon can live by asking which tray services exist, and words the
 * outcome for the log and for the user.
 */
#include "core/policy/presentation/StatusItemHost.h"

#include "core/model/LocalizedText.h"

namespace trovane {

StatusItemHost StatusItemHosts::decide(TrayAvailability& trays) {
  // The order is the preference: when both services exist the XEmbed tray wins, because an icon
  // there takes drops, and the watcher is not asked.
  if (trays.hasXEmbedTrayManager()) return StatusItemHost::xembedTray;
  if (trays.hasStatusNotifierWatcher()) return StatusItemHost::statusNotifierHost;
  return StatusItemHost::none;
}

std::string_view StatusItemHosts::logLine(StatusItemHost host) {
  switch (host) {
    case StatusItemHost::xembedTray: return "The status icon docks into the XEmbed tray";
    case StatusItemHost::statusNotifierHost: return "The status icon is a StatusNotifierItem; it takes no drops";
    case StatusItemHost::none:
      return "No tray: neither an XEmbed tray manager nor a StatusNotifierItem watcher; the status icon docks when a "
             "tray appears";
  }
  return {};
}

std::string StatusItemHosts::noTrayNotice(const ShelfSummonHotKey& registeredKey) {
  // With no key registered there is none to name, so the notice points to launching again.
  if (registeredKey == ShelfSummonHotKey::none) {
    return L("이 데스크톱에는 Trovane 아이콘을 둘 트레이가 없습니다 — Trovane을 다시 실행하면 선반이 열립니다.");
  }
  return L(LocalizedText::format("이 데스크톱에는 Trovane 아이콘을 둘 트레이가 없습니다 — {0} 키로 선반을 여십시오.",
                                 registeredKey.displayTitle()));
}

}  // namespace trovane
