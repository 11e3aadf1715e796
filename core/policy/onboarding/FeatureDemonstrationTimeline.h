#pragma once

#include "core/model/LocalizedText.h"
#include "foundation/ShelfRect.h"

#include <array>
#include <string>
#include <vector>

namespace trovane {

// Which loop of the guide's demonstration plays: page 0 shows the permission walkthrough or the
// shake demonstration, pages 1 to 3 their own four-scene loops (any other page index plays the
// page-3 scenes).
struct FeatureDemonstrationMode {
  int step = 0;
  bool showsWalkthrough = false;

  bool isWalkthrough() const { return step == 0 && showsWalkthrough; }
  bool isShake() const { return step == 0 && !showsWalkthrough; }
};

// The demonstration's clock: scenes and motion as pure functions of the loop time, so every
// frame can be posed at any instant and tested without waiting.
struct FeatureDemonstrationTimeline {
  static constexpr double pageLoop = 9.6;
  static constexpr double sceneLength = 2.4;
  static constexpr double shakeLoop = 6;
  static constexpr double walkthroughLoop = 12;
  static constexpr std::array<double, 5> summonTimes{0, 0.7, 1.0, 2.8, 4.0};
  static constexpr std::size_t pageSceneCount = 4;

  // The time inside the loop for an elapsed time (0 or more).
  static double wrap(FeatureDemonstrationMode mode, double time);
  // The scene shown at a loop time (not for the walkthrough, whose scene is its keyframe).
  static std::size_t scene(FeatureDemonstrationMode mode, double loopTime);
  // The loop time of the scene after `scene`, wrapping to the first.
  static double nextSceneTime(FeatureDemonstrationMode mode, std::size_t scene);

  // One example file on the demo shelf.
  struct ExampleFile {
    std::string name;
    bool pinned = false;
    bool operator==(const ExampleFile&) const = default;
  };
  // What one scene shows: the caption, the shelf's example files and, on page 2,
  // the clipboard clips (text first, then the image).
  struct Scene {
    LocalizedText narration;
    std::vector<ExampleFile> files;
    bool textClip = false;
    bool imageClip = false;
    // The first clip is pressed as the scene appears.
    bool pressesFirstClip = false;
    bool operator==(const Scene&) const = default;
  };
  // A scene index past the mode's list (left over from the other loop of page 0) shows the last
  // scene of the list.
  static Scene content(FeatureDemonstrationMode mode, std::size_t scene);

  // The points the pointer travels between, in the demonstration view's coordinates.
  struct KeyPoints {
    ShelfPoint file;  // the imitated file manager's file icon
    ShelfPoint drop;  // the shelf's drop spot
    ShelfPoint pin;   // the example row's pin button
    ShelfPoint chip;  // the first clipboard chip
    ShelfPoint menu;  // the imitated menu-bar icon
    ShelfPoint grab() const { return {file.x - 8, file.y - 8}; }
  };
  struct Motion {
    ShelfPoint pointer;
    double ringOpacity = 0;
    bool fileDragged = false;
    double shelfAlpha = 1;
    bool operator==(const Motion&) const = default;
  };
  static Motion motion(FeatureDemonstrationMode mode, double loopTime, std::size_t scene, const KeyPoints& points);
  // Whether the imitated file manager shows its file selected at a loop time of the shake loop
  // (selected from the grab click until the loop restarts).
  static bool finderFileSelected(double loopTime) { return loopTime >= 0.7; }

  // (3 − 2s)·s² for s clamped to 0…1.
  static double smooth(double s);
};

}  // namespace trovane
