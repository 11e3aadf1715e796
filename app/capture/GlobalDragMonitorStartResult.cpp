/*
 * Picks the status line by testing the held alternative in turn: a running source first, split by
 * kind and granted access, then the unavailable tap; the missing run loop source falls through to
 * the last return.
 */
#include "app/capture/GlobalDragMonitorStartResult.h"

#include "core/model/LocalizedText.h"

namespace trovane {

std::string GlobalDragMonitorStartResult::userMessage() const {
  if (const auto* running = std::get_if<Running>(&value)) {
    if (std::holds_alternative<EventSource::EventTap>(running->source.value)) return L("감지 실행 중");
    if (std::get<EventSource::AppKitFallback>(running->source.value).preflightGranted) return L("대체 감지 실행 중");
    return L("대체 감지 실행 중 · 흔들기를 놓치면 입력 모니터링을 다시 켜십시오");
  }
  if (std::holds_alternative<EventTapUnavailable>(value)) {
    return L("이벤트 감지가 막혔고 대체 감지도 사용할 수 없습니다. 입력 모니터링 권한을 확인하십시오.");
  }
  return L("이벤트 감지를 연결하지 못했습니다. Trovane을 다시 실행하십시오.");
}

}  // namespace trovane
