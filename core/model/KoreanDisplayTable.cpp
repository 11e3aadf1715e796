/*
 * Looks up replacement Korean wordings in a fixed array built at compile time, so a lookup
 * allocates nothing and changes no state. A caller passes the exact source key. A binary search
 * finds the one place it could stand, and an equality check then decides between the stored text
 * and no value. The same array is exposed as a pointer range, so a check can walk the entries in
 * search order. Texts come back with placeholders such as {0} still unfilled, so a rewording has
 * to keep the numbers its key uses.
 */
#include "core/model/KoreanDisplayTable.h"

#include <algorithm>
#include <array>

namespace trovane {

namespace {

using Rewording = KoreanDisplayTable::Entry;

// Kept sorted by key (byte order) so a lookup is a binary search; a unit test checks the order.
constexpr std::array entries{
    Rewording{"Finder에서 보기", "폴더에서 보기"},
    Rewording{"Finder에서 파일을 잡습니다", "파일 관리자에서 파일을 잡습니다"},
    Rewording{"Mail 초안을 열지 못했습니다. 아무 내용도 전송되지 않았습니다.",
          "메일 초안을 열지 못했습니다. 아무 내용도 전송되지 않았습니다."},
    Rewording{"Trovane을 다시 열지 못했습니다. 메뉴 막대에서 Trovane을 종료한 뒤 직접 다시 여십시오.",
          "Trovane을 다시 열지 못했습니다. 트레이 아이콘에서 Trovane을 종료한 뒤 직접 다시 여십시오."},
    Rewording{"대체 감지 실행 중 · 흔들기를 놓치면 입력 모니터링을 다시 켜십시오",
          "대체 감지 실행 중 · 흔들기를 놓치면 ‘감지 다시 시작’을 고르십시오"},
    Rewording{"로그인 시 실행 설정을 변경하지 못했습니다. 시스템 설정의 로그인 항목을 확인하십시오. (오류 {0})",
          "로그인 시 실행 설정을 변경하지 못했습니다. 데스크톱 설정의 자동 시작 항목을 확인하십시오. (오류 {0})"},
    Rewording{"메뉴 막대의 바구니 아이콘", "패널 트레이의 바구니 아이콘"},
    Rewording{"문제 설명\n\n\n재현 단계\n1.\n\n진단 정보\nmacOS: {0}\n칩: {1}\nTrovane: {2}\n입력 모니터링: {3}\n"
          "스크린샷 자동 담기: {4}\n클립보드 자동 담기: {5}\n최근 크래시 로그: {6}\n{7}",
          "문제 설명\n\n\n재현 단계\n1.\n\n진단 정보\n시스템: {0}\n프로세서: {1}\nTrovane: {2}\n흔들기 입력: {3}\n"
          "스크린샷 자동 담기: {4}\n클립보드 자동 담기: {5}\n최근 크래시 로그: {6}\n{7}"},
    Rewording{"스크린샷 저장 위치의 접근·인덱싱: 실제 감지 전에는 확인할 수 없음",
          "스크린샷 폴더 접근: 실제 스크린샷을 감지하기 전에는 확인할 수 없음"},
    Rewording{"시스템 설정 → 개인정보 보호 및 보안 → 입력 모니터링에서 Trovane 스위치를 켭니다. 목록에 Trovane이 없으면 +를 눌러 "
          "응용 프로그램 폴더의 Trovane을 추가합니다. 켜면 이 화면이 저절로 바뀝니다.",
          "흔들기 감지에는 전체 화면의 마우스 입력이 필요하며, XInput 또는 RECORD 확장이 있는 X11 세션이 이를 제공합니다. "
          "흔들기를 쓰려면 그런 세션으로 로그인하십시오. 접근이 생기면 이 화면이 저절로 바뀝니다."},
    Rewording{"시스템 설정을 열지 못했습니다 — 이 데스크톱에는 해당 설정 화면이 없습니다.",
          "설정을 열지 못했습니다 — 이 데스크톱에는 해당 설정 화면이 없습니다."},
    Rewording{"안내를 닫아도 메뉴 막대의 바구니 아이콘에서 선반과 설정을 다시 열 수 있습니다. ‘사용법 다시 보기…’로 언제든 이 안내로 "
          "돌아올 수 있습니다.",
          "안내를 닫아도 데스크톱 트레이의 바구니 아이콘에서 선반과 설정을 다시 열 수 있습니다. ‘사용법 다시 보기…’로 언제든 이 "
          "안내로 돌아올 수 있습니다."},
    Rewording{"이벤트 감지가 막혔고 대체 감지도 사용할 수 없습니다. 입력 모니터링 권한을 확인하십시오.",
          "이벤트 감지가 막혔고 대체 감지도 사용할 수 없습니다. 흔들기에는 XInput 또는 RECORD 확장이 있는 X11 세션이 "
          "필요합니다."},
    Rewording{"입력 모니터링 권한 열기…", "흔들기에 필요한 것…"},
    Rewording{"입력 모니터링 열기…", "흔들기에 필요한 것…"},
    Rewording{"입력 모니터링 켜는 순서: 시스템 설정, 개인정보 보호 및 보안, 입력 모니터링, Trovane 스위치 켜기. 목록에 없으면 +로 "
          "추가합니다.",
          "흔들기에는 XInput 또는 RECORD 확장이 있는 X11 세션의 마우스 입력이 필요합니다. 그런 세션으로 로그인하면 Trovane이 "
          "흔들기를 저절로 켭니다."},
    Rewording{"입력 모니터링: 허용됨", "흔들기 입력: 이 X11 세션에서 사용 가능"},
    Rewording{"입력 모니터링은 허용됐지만 이번 실행에서는 흔들기 감지를 시작하지 못했습니다. 다시 열면 이 안내가 같은 단계에서 "
          "이어집니다.",
          "이 X11 세션이 마우스 입력을 주지만 이번 실행에서는 흔들기 감지를 시작하지 못했습니다. 다시 열면 이 안내가 같은 "
          "단계에서 이어집니다."},
    Rewording{"처음에는 두 기능이 켜져 있습니다. 첫 안내를 마치거나 닫으면 수집을 시작합니다. 클립보드 내용을 읽으며 macOS에서 접근 "
          "허용을 물을 수 있습니다. 새 스크린샷은 저장 위치의 파일 접근과 Spotlight 인덱싱이 필요합니다. 화면 녹화 권한은 "
          "필요하지 않습니다.",
          "처음에는 두 기능이 켜져 있습니다. 첫 안내를 마치거나 닫으면 수집을 시작합니다. X11 세션에서는 묻지 않고 클립보드에 "
          "접근할 수 있습니다. 새 스크린샷은 스크린샷 폴더에서 찾으므로 Trovane이 그 폴더를 읽을 수 있어야 합니다. Trovane은 "
          "화면을 직접 찍지 않고, 스크린샷 도구가 저장한 파일만 가져옵니다."},
    Rewording{"클립보드 접근이 거부되었습니다. 시스템 설정을 확인하십시오.",
          "클립보드 접근이 거부되었습니다. 데스크톱 설정을 확인하십시오."},
    Rewording{"클립보드 접근이 시스템 설정에서 거부되어 자동 담기를 멈췄습니다.",
          "클립보드 접근이 데스크톱 설정에서 거부되어 자동 담기를 멈췄습니다."},
    Rewording{"키보드 설정에 따라 Fn/지구본 키와 함께 눌러야 할 수 있습니다. 다른 키보드 입력은 읽지 않습니다.",
          "키보드에 따라 Fn 키를 함께 눌러야 할 수 있습니다. 다른 키보드 입력은 읽지 않습니다."},
    Rewording{"키와 함께 누를 보조 키를 선택하십시오. 문자·숫자·Space에는 ⌘, ⌥, ⌃ 중 하나가 필요합니다.",
          "키와 함께 누를 보조 키를 선택하십시오. 문자·숫자·Space에는 Ctrl, Alt, Super 중 하나가 필요합니다."},
    Rewording{"파일을 드래그하는 동안 마우스 움직임을 감지하기 위한 권한입니다. macOS의 요청을 확인하고, 필요하면 시스템 설정의 "
          "개인정보 보호 및 보안 > 입력 모니터링에서 Trovane을 허용하십시오. 다른 키보드 입력은 읽지 않습니다.",
          "파일을 드래그하는 동안 Trovane이 마우스 움직임을 알아차리게 하는 접근 권한입니다. 데스크톱은 XInput 또는 RECORD "
          "확장이 있는 X11 세션에서 이 권한을 줍니다. 흔들기가 계속 꺼져 있으면 X11 세션으로 로그인하십시오. 다른 키보드 "
          "입력은 읽지 않습니다."},
    Rewording{"흔들기 감지가 실행 중입니다. ‘직접 해보기’를 누른 뒤 Finder에서 파일을 잡고 좌우로 흔들어 보십시오.",
          "흔들기 감지가 실행 중입니다. ‘직접 해보기’를 누른 뒤 파일 관리자에서 파일을 잡고 좌우로 흔들어 보십시오."},
    Rewording{"흔들기를 쓰려면 입력 모니터링을 켜십시오", "흔들기에는 마우스 입력 접근이 필요합니다"},
    Rewording{"흔들기에는 입력 모니터링 권한이 필요합니다", "흔들기에는 마우스 입력 접근이 필요합니다"},
};

}  // namespace

// The match is on the whole key, byte for byte: a changed space or punctuation mark in the source
// text makes the lookup return no value. The returned view points into a string literal, so it
// stays valid for the whole run.
std::optional<std::string_view> KoreanDisplayTable::text(std::string_view key) {
  // Yields the first entry whose key is not less than the wanted one, which is the match itself
  // when there is one.
  const auto found =
      std::lower_bound(entries.begin(), entries.end(), key, [](const Rewording& entry, std::string_view wanted) {
        // Compares bytes as unsigned values, so ASCII sorts before Hangul. After the shared start
        // "입력 모니터링", a space (0x20) comes before a colon (0x3A), and both come before "은".
        return entry.key < wanted;
      });
  // The search also stops at a neighbour when the key is absent: "Finder" lands on "Finder에서 보기",
  // which differs, so there is no value. A key greater than every entry gives the end, which must
  // be tested before it is dereferenced.
  if (found == entries.end() || found->key != key) return std::nullopt;
  // Two keys may share one text, as "흔들기에 필요한 것…" does, so a text does not identify its key.
  return found->text;
}

// Points at the array itself, not a copy, so the entries are visited in key order.
const KoreanDisplayTable::Entry* KoreanDisplayTable::begin() { return entries.data(); }
// One past the last entry: a bound to compare with, not to read.
const KoreanDisplayTable::Entry* KoreanDisplayTable::end() { return entries.data() + entries.size(); }

}  // namespace trovane
