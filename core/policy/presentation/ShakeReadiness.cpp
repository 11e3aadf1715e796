/*
 * Reduces three facts about the shake gesture to one state and gives that state's title and
 * explanation in the current language. The state is fixed at construction, so a changed fact needs
 * a new value.
 */
#include "core/policy/presentation/ShakeReadiness.h"

#include "core/model/LocalizedText.h"

namespace trovane {

// The first unmet condition wins, in the order the user has to resolve them. Without permission
// the state is notAllowed even if a shake has already summoned the shelf.
ShakeReadiness::ShakeReadiness(bool permissionGranted, bool detectorRunning, bool shakeSummonedShelf)
    : value_(!permissionGranted   ? notAllowed
             : !detectorRunning   ? needsRelaunch
             : shakeSummonedShelf ? succeeded
                                  : ready) {}

std::string ShakeReadiness::title() const {
  switch (value_) {
    case notAllowed:
      return L(LocalizedText("흔들기를 쓰려면 입력 모니터링을 켜십시오"));
    case needsRelaunch:
      return L(LocalizedText("Trovane을 다시 열면 흔들기가 켜집니다"));
    case ready:
      return L(LocalizedText("흔들기 준비 완료"));
    case succeeded:
      return L(LocalizedText("흔들기 성공"));
  }
  // Only for a value outside the four states.
  return {};
}

std::string ShakeReadiness::detail() const {
  switch (value_) {
    case notAllowed:
      return L(LocalizedText("시스템 설정 → 개인정보 보호 및 보안 → 입력 모니터링에서 Trovane 스위치를 켭니다. 목록에 Trovane이 없으면 +를 눌러 응용 프로그램 폴더의 Trovane을 추가합니다. 켜면 이 화면이 저절로 바뀝니다."));
    case needsRelaunch:
      return L(LocalizedText("입력 모니터링은 허용됐지만 이번 실행에서는 흔들기 감지를 시작하지 못했습니다. 다시 열면 이 안내가 같은 단계에서 이어집니다."));
    case ready:
      return L(LocalizedText("흔들기 감지가 실행 중입니다. ‘직접 해보기’를 누른 뒤 Finder에서 파일을 잡고 좌우로 흔들어 보십시오."));
    case succeeded:
      return L(LocalizedText("실제 흔들기로 선반이 나타났습니다. 이제 파일을 잡고 흔들 때마다 선반이 열립니다."));
  }
  return {};
}

}  // namespace trovane
