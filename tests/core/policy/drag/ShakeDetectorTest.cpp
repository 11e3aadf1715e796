#include "core/policy/drag/ShakeDetector.h"
#include "tests/core/policy/drag/ShakeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovane {
namespace {

using testing::Point;
using testing::monitorShakeConfiguration;
using testing::samples;
using testing::zigzag;

// Feeds the stream to a fresh detector and answers the indices of the samples that detected.
std::vector<int> detectionIndices(ShakeDetector& detector, const std::vector<PointerSample>& stream) {
  std::vector<int> indices;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    if (const auto detection = detector.record(stream[i])) {
      EXPECT_EQ(detection->operation, TransferOperation::move);
      indices.push_back(static_cast<int>(i));
    }
  }
  return indices;
}

std::vector<int> detectionIndices(const std::vector<PointerSample>& stream) {
  ShakeDetector detector(monitorShakeConfiguration());
  return detectionIndices(detector, stream);
}

struct StreamCase {
  std::string name;
  std::vector<PointerSample> stream;
  std::vector<int> detections;
};

// Times are multiples of 1/16 s where the window or the cool-down is measured, so the
// comparisons meet their bounds exactly.
TEST(ShakeDetectorTest, StreamsDetectExactlyWhereTheRuleSays) {
  const std::vector<StreamCase> cases = {
      {"three strokes of 30 points, left right left", samples({{0, 0}, {-30, 0.1}, {0, 0.2}, {-30, 0.3}}), {3}},
      {"two strokes are not a shake", samples({{0, 0}, {-30, 0.1}, {0, 0.2}}), {}},
      {"three strokes of 25 points fall short; a fourth completes",
       samples({{0, 0}, {-25, 0.1}, {0, 0.2}, {-25, 0.3}, {0, 0.4}}),
       {4}},
      {"strokes all to the right never detect",
       samples({{0, 0}, {30, 0.1}, {60, 0.2}, {90, 0.3}, {120, 0.4}, {150, 0.5}, {180, 0.6}}),
       {}},
      {"direction changes are counted over every kept stroke",
       samples({{0, 0}, {-20, 0.1}, {0, 0.2}, {-20, 0.3}, {-50, 0.4}}),
       {4}},
      {"the first sample only anchors", samples({{-30, 0}}), {}},

      // A stroke completes at |dx| of exactly 20; 19.99 leaves even the anchor in place.
      {"a last stroke of exactly 20 points", samples({{0, 0}, {-35, 0.1}, {0, 0.2}, {-20, 0.3}}), {3}},
      {"a last stroke of 19.99 points", samples({{0, 0}, {-35, 0.1}, {0, 0.2}, {-19.99, 0.3}}), {}},
      {"a short move does not move the anchor",
       samples({{0, 0}, {-30, 0.1}, {0, 0.2}, {-19.99, 0.3}, {-25, 0.4}}),
       {4}},

      // 85 points sideways in all is enough; 84.99 is not.
      {"exactly 85 points in all", samples({{0, 0}, {-30, 0.1}, {0, 0.2}, {-25, 0.3}}), {3}},
      {"84.99 points in all", samples({{0, 0}, {-30, 0.1}, {0, 0.2}, {-24.99, 0.3}}), {}},

      // A stroke is horizontal when |dx| >= 1.05 |dy|: 21 against 20 passes, 20 against 20 is steep.
      {"21 across, 20 up is horizontal", samples({{0, 0}, {-35, 0.1}, {0, 0.2}, {-21, 0.3, 20}}), {3}},
      {"20 across, 20 up is too steep", samples({{0, 0}, {-35, 0.1}, {0, 0.2}, {-20, 0.3, 20}}), {}},
      {"a steep stroke discards the strokes before it",
       samples({{0, 0}, {-30, 0.1}, {0, 0.2}, {-20, 0.3, 40}, {10, 0.4, 40}, {-20, 0.5, 40}, {10, 0.6, 40}}),
       {6}},

      // The strokes may rise or fall at most 0.65 times their sideways travel: 65 of 100 passes.
      {"65 points vertical on 100 sideways",
       samples({{0, 0}, {-40, 0.1, 25}, {-10, 0.2, 5}, {-40, 0.3, 25}}),
       {3}},
      {"66 points vertical on 100 sideways",
       samples({{0, 0}, {-40, 0.1, 26}, {-10, 0.2, 6}, {-40, 0.3, 26}}),
       {}},

      // More than 0.75 s without a stroke restarts from that sample; exactly 0.75 s does not.
      {"a stroke exactly 0.75 s after the anchor still counts",
       samples({{0, 0}, {-30, 0.75}, {0, 0.875}, {-30, 1.0}}),
       {3}},
      {"a pause over 0.75 s restarts",
       samples({{0, 0}, {-30, 0.1}, {0, 0.2}, {-30, 0.96}, {0, 1.06}, {-30, 1.16}, {0, 1.26}}),
       {6}},
      {"a pause over 0.75 s from the very first sample",
       samples({{0, 0}, {-30, 0.76}, {0, 0.86}, {-30, 0.96}}),
       {}},

      // Strokes older than 0.75 s drop out of the count; one exactly 0.75 s old stays.
      {"the oldest stroke exactly 0.75 s old is kept",
       samples({{0, 0}, {-30, 0.25}, {0, 0.5}, {-30, 1.0}}),
       {3}},
      {"the oldest stroke 0.8125 s old is pruned",
       samples({{0, 0}, {-30, 0.25}, {0, 0.5}, {-30, 1.0625}}),
       {}},

      // After a shake the next 0.65 s report nothing; the strokes made meanwhile still count.
      {"the cool-down suppresses and then allows",
       samples({{0, -0.375},
                {-30, -0.25},
                {0, -0.125},
                {-30, 0},
                {0, 0.125},
                {-30, 0.25},
                {0, 0.375},
                {-30, 0.5},
                {0, 0.64},
                {-30, 0.65}}),
       {3, 9}},
      {"after a shake, strokes are measured from the sample that completed it",
       samples({{0, 0}, {-30, 0.1}, {0, 0.2}, {-30, 0.3}, {0, 0.95}, {-30, 1.0}, {0, 1.05}}),
       {3, 6}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detectionIndices(c.stream), c.detections) << c.name;
  }
}

TEST(ShakeDetectorTest, ResetForgetsStrokesAnchorAndCoolDown) {
  ShakeDetector detector(monitorShakeConfiguration());
  EXPECT_EQ(detectionIndices(detector, zigzag(3)), std::vector<int>{});
  detector.reset();
  // Without the reset the next sample would complete the third stroke; now it only anchors.
  EXPECT_EQ(detectionIndices(detector, samples({{-30, 0.375}, {0, 0.5}, {-30, 0.625}, {0, 0.75}})),
            std::vector<int>{3});

  // A detection's cool-down does not survive a reset.
  detector.reset();
  EXPECT_EQ(detectionIndices(detector, zigzag(4, 30, 1.0)), std::vector<int>{3});
  detector.reset();
  EXPECT_EQ(detectionIndices(detector, zigzag(4, 30, 1.5)), std::vector<int>{3});
  EXPECT_EQ(detector.configuration(), monitorShakeConfiguration());
}

TEST(ShakeDetectorTest, ConfigurationIsReplaceable) {
  ShakeDetector detector(monitorShakeConfiguration());
  auto relaxed = monitorShakeConfiguration();
  relaxed.requiredReversals = 1;
  relaxed.minTotalHorizontalDistance = 40;
  detector.setConfiguration(relaxed);
  EXPECT_EQ(detector.configuration(), relaxed);
  // Two strokes with one turn are a shake under the relaxed rule.
  EXPECT_EQ(detectionIndices(detector, zigzag(3)), std::vector<int>{2});
}

TEST(ShakeDetectorTest, AHandPacedShakeIsDetectedInItsThirdStroke) {
  // Motion every 8 ms, strokes of 4 pixels a step: a person's shake at a hand's pace.
  struct Case {
    const char* name;
    int stepsPerStroke;
  };
  const Case cases[] = {{"100 ms strokes", 12}, {"125 ms strokes", 16}, {"150 ms strokes", 19}};
  for (const auto& c : cases) {
    std::vector<Point> points;
    double x = 0;
    double time = 0;
    for (int stroke = 0; stroke < 6; ++stroke) {
      for (int step = 0; step < c.stepsPerStroke; ++step) {
        x += stroke % 2 == 0 ? -4 : 4;
        time += 0.008;
        points.push_back({x, time, step % 3 == 0 ? 1.0 : 0.0});
      }
    }
    const auto detections = detectionIndices(samples(points));
    ASSERT_EQ(detections.size(), 1u) << c.name;
    EXPECT_LT(detections.front(), 3 * c.stepsPerStroke) << c.name;
  }
}

TEST(ShakeDetectorTest, SlowWigglesAfterAStraightDragNeverDetect) {
  // A long straight drag followed by slow wiggles (a stroke every 0.8 s) never detects: each
  // wiggle restarts the collection.
  std::vector<Point> points;
  for (int i = 0; i <= 40; ++i) points.push_back({i * 10.0, i * 0.0625});
  for (int i = 0; i < 8; ++i) points.push_back({i % 2 == 0 ? 370.0 : 400.0, 2.5 + 0.8 * (i + 1)});
  EXPECT_EQ(detectionIndices(samples(points)), std::vector<int>{});
}

}  // namespace
}  // namespace trovane
