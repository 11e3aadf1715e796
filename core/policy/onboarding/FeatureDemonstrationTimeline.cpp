/*
 * Turns elapsed time into what the demonstration shows. A caller wraps the time into the mode's
 * loop, looks up the scene for that loop time, then asks for the scene's content and the pointer's
 * motion. Nothing is kept between calls, so the same arguments always give the same pose. The
 * scene tables, the start times and the motion formulas describe one schedule in separate places,
 * and a change to one usually needs the others changed with it.
 */
#include "core/policy/onboarding/FeatureDemonstrationTimeline.h"

#include "core/policy/onboarding/WalkthroughFrame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trovane {

namespace {

using Timeline = FeatureDemonstrationTimeline;

// Progress may run outside 0…1: smooth clamps it, so the pointer waits at either end.
ShelfPoint glide(ShelfPoint from, ShelfPoint to, double progress) {
  const double s = Timeline::smooth(progress);
  return {from.x + s * (to.x - from.x), from.y + s * (to.y - from.y)};
}

// The phases join without gaps: the grab ends at 1.0 + 0.2333 = swingStart, and the carry ends at
// 3.1 + 0.9 = dropTime.
constexpr double grabStart = 1.0;
constexpr double grabLength = 0.2333333333333333;
constexpr double swingStart = 1.2333333333333334;
constexpr double swingEnd = 2.6;
constexpr double carryStart = 3.1;
constexpr double carryLength = 0.9;
constexpr double dropTime = 4.0;

Timeline::Motion shakeMotion(double t, const Timeline::KeyPoints& points) {
  Timeline::Motion motion;
  const ShelfPoint grab = points.grab();
  if (t < grabStart) {
    motion.pointer = points.file;
  } else if (t < swingStart) {
    motion.pointer = glide(points.file, grab, (t - grabStart) / grabLength);
  } else if (t < swingEnd) {
    // Three swings a second, 20 points each way.
    motion.pointer = {grab.x + 20 * std::sin(6 * std::numbers::pi * (t - swingStart)), grab.y};
  } else if (t < carryStart) {
    motion.pointer = grab;
  } else {
    // Reaches the drop spot at 4.0 and stays there until the loop restarts at 6.
    motion.pointer = glide(grab, points.drop, (t - carryStart) / carryLength);
  }
  // Two triangular pulses, peaking at the grab click (0.7) and the drop (4.0), each 0.3 s to
  // either side. At 0.85 the opacity is 1 - 0.15/0.3 = 0.5.
  motion.ringOpacity = std::max({0.0, 1 - std::abs(t - 0.7) / 0.3, 1 - std::abs(t - dropTime) / 0.3});
  // The dragged file disappears at exactly 4.0, the moment the last scene lists it on the shelf.
  motion.fileDragged = t >= grabStart && t < dropTime;
  // The shelf fades in from 2.4 while the swing still runs and is opaque at 2.8, when the scene
  // about dropping the file starts.
  motion.shelfAlpha = std::clamp((t - 2.4) / 0.4, 0.0, 1.0);
  return motion;
}

using File = Timeline::ExampleFile;
// Both notes entries share a name and differ only in the pin, so scenes that swap them show one
// file changing state.
const File notes{"Notes.txt", false};
const File pinnedNotes{"Notes.txt", true};
const File screenshot{"Screenshot.png", false};

}  // namespace

// The slope is 0 at both ends, so movement starts and stops gently: 0.25 gives 2.5 × 0.0625, about
// 0.156.
double FeatureDemonstrationTimeline::smooth(double s) {
  s = std::clamp(s, 0.0, 1.0);
  return (3 - 2 * s) * s * s;
}

double FeatureDemonstrationTimeline::wrap(FeatureDemonstrationMode mode, double time) {
  const double loop = mode.isWalkthrough() ? walkthroughLoop : mode.isShake() ? shakeLoop : pageLoop;
  // A full loop gives 0 again: on a page, 9.6 becomes 0 and 10 becomes 0.4.
  return std::fmod(time, loop);
}

std::size_t FeatureDemonstrationTimeline::scene(FeatureDemonstrationMode mode, double loopTime) {
  if (mode.isShake()) {
    std::size_t found = 0;
    // Relies on summonTimes being in ascending order; the last start not after the time wins, so
    // 2.0 gives scene 2.
    for (std::size_t i = 0; i < summonTimes.size(); ++i) {
      if (summonTimes[i] <= loopTime) found = i;
    }
    return found;
  }
  // The plain floor: a time a hair before a boundary still belongs to the scene before it, and
  // the stepped starts (index × length) divide back to their index exactly.
  const double index = std::floor(std::max(0.0, loopTime) / sceneLength);
  // The cap keeps a time at or past the loop's end, such as 9.6, in scene 3 instead of a fifth
  // scene.
  return std::min(static_cast<std::size_t>(index), pageSceneCount - 1);
}

double FeatureDemonstrationTimeline::nextSceneTime(FeatureDemonstrationMode mode, std::size_t scene) {
  const std::size_t next = scene + 1;
  // For the walkthrough, scene is a keyframe index; after the last one, 6, it returns to 0.6
  // rather than to 0.
  if (mode.isWalkthrough()) return WalkthroughKeyframes::times[next % WalkthroughKeyframes::times.size()];
  if (mode.isShake()) return summonTimes[next % summonTimes.size()];
  return static_cast<double>(next % pageSceneCount) * sceneLength;
}

FeatureDemonstrationTimeline::Scene FeatureDemonstrationTimeline::content(FeatureDemonstrationMode mode, std::size_t scene) {
  if (mode.isWalkthrough()) {
    return {LocalizedText(
                "입력 모니터링 켜는 순서: 시스템 설정, 개인정보 보호 및 보안, 입력 모니터링, Trovane 스위치 켜기. 목록에 없으면 +로 추가합니다."),
            {}};
  }
  if (mode.isShake()) {
    // One entry for each start in summonTimes. The first two are equal because the grab click at
    // 0.7 begins a new scene without changing the caption.
    static const std::array<Scene, 5> scenes{
        Scene{LocalizedText("Finder에서 파일을 잡습니다"), {}},
        Scene{LocalizedText("Finder에서 파일을 잡습니다"), {}},
        Scene{LocalizedText("좌우로 흔들면 선반이 나타납니다"), {}},
        Scene{LocalizedText("선반 위에 파일을 놓습니다"), {}},
        Scene{LocalizedText("파일이 선반에 담겼습니다"), {notes}},
    };
    return scenes[std::min(scene, scenes.size() - 1)];
  }
  // Shared by the three page tables below, so each must hold pageSceneCount entries.
  const std::size_t index = std::min(scene, pageSceneCount - 1);
  if (mode.step == 1) {
    static const std::array<Scene, 4> scenes{
        Scene{LocalizedText("핀 버튼을 누릅니다"), {notes}},
        Scene{LocalizedText("빨간 Pin으로 고정됩니다"), {pinnedNotes}},
        Scene{LocalizedText("Copy로 전달해도 Pin은 남습니다"), {pinnedNotes}},
        Scene{LocalizedText("다시 누르면 고정이 풀립니다"), {notes}},
    };
    return scenes[index];
  }
  if (mode.step == 2) {
    static const std::array<Scene, 4> scenes{
        Scene{LocalizedText("복사한 텍스트가 모입니다"), {}, true, false},
        Scene{LocalizedText("이미지도 다시 복사할 수 있습니다"), {}, true, true},
        Scene{LocalizedText("새 스크린샷은 파일 영역에 담깁니다"), {screenshot}, true, true},
        Scene{LocalizedText("클립을 눌러 복사한 뒤 원하는 앱에 붙여 넣습니다"), {screenshot}, true, true, true},
    };
    return scenes[index];
  }
  static const std::array<Scene, 4> scenes{
      Scene{LocalizedText("메뉴 막대의 바구니 아이콘"), {pinnedNotes, screenshot}},
      Scene{LocalizedText("선반 열기"), {pinnedNotes, screenshot}},
      Scene{LocalizedText("사용법 다시 보기…"), {pinnedNotes, screenshot}},
      Scene{LocalizedText("테마와 설정도 이 메뉴에 있습니다"), {pinnedNotes, screenshot}},
  };
  return scenes[index];
}

FeatureDemonstrationTimeline::Motion FeatureDemonstrationTimeline::motion(FeatureDemonstrationMode mode, double t,
                                                                          std::size_t scene, const KeyPoints& points) {
  if (mode.isWalkthrough()) return {};
  if (mode.isShake()) return shakeMotion(t, points);
  Motion motion;
  if (mode.step == 1) {
    // Time since the current scene began; scene must be the one that belongs to t, or the pose and
    // the caption disagree.
    const double m = std::fmod(t, sceneLength);
    if (scene == 2) {
      // Arrives after 1.8 s and holds the file there for the remaining 0.6 s of the scene.
      motion.pointer = glide(points.drop, points.file, m / 1.8);
      motion.fileDragged = true;
    } else {
      motion.pointer = points.pin;
      // Each of the other scenes opens with a full ring on the pin button, gone after 0.65 s.
      motion.ringOpacity = std::max(0.0, 1 - m / 0.65);
    }
  } else if (mode.step == 2) {
    motion.pointer = points.chip;
    // 7.2 is the start of scene 3 (3 × 2.4), whose content presses the first clip; the ring is
    // gone at 7.9.
    if (scene == 3) motion.ringOpacity = std::clamp(1 - (t - 7.2) / 0.7, 0.0, 1.0);
  } else {
    motion.pointer = points.menu;
    // A slow pulse between 0 and 0.5 that runs on across scene changes.
    motion.ringOpacity = (std::sin(2 * t) + 1) * 0.25;
  }
  return motion;
}

}  // namespace trovane
