/*
 * Fills one localized template with the diagnostics, choosing a localized word for each yes-or-no
 * setting.
 */
#include "app/report/ProblemReportDiagnostics.h"

#include "core/model/LocalizedText.h"

namespace trovane {

std::string ProblemReportDiagnostics::formattedReport() const {
  // The excerpt brings its own heading and leading line break, so without a crash the last
  // placeholder becomes empty and no stray heading remains.
  const std::string crashExcerpt =
      recentCrash ? L(LocalizedText::format("\n크래시 로그 일부\n{0}", recentCrash->text)) : std::string();
  // Arguments are matched to placeholders by position, {0} to {7}, so both must change together.
  return L(LocalizedText::format(
      // One literal: the whole skeleton is the key.
      "문제 설명\n\n\n재현 단계\n1.\n\n진단 정보\nmacOS: {0}\n칩: {1}\nTrovane: {2}\n입력 모니터링: {3}\n스크린샷 자동 담기: {4}\n클립보드 자동 담기: {5}\n최근 크래시 로그: {6}\n{7}",
      macOSVersion, architecture.rawValue(), appVersion, inputMonitoringGranted ? L("허용") : L("허용 안 됨"),
      screenshotCaptureEnabled ? L("켜짐") : L("꺼짐"), clipboardCaptureEnabled ? L("켜짐") : L("꺼짐"),
      recentCrash ? L("있음") : L("없음"), crashExcerpt));
}

}  // namespace trovane
