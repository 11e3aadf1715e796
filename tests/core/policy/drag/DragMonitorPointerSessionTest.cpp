#include "core/policy/drag/DragMonitorPointerSession.h"
#include "tests/core/policy/drag/ShakeTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace trovane {

void PrintTo(const DragMonitorPointerDecision& decision, std::ostream* os) {
  if (const auto* candidate = std::get_if<DragMonitorPointerDecision::ActivationCandidate>(&decision)) {
    *os << "activationCandidate(" << static_cast<int>(candidate->operation) << ")";
  } else if (const auto* changed = std::get_if<DragMonitorPointerDecision::ShelfDragChanged>(&decision)) {
    *os << "shelfDragChanged(" << static_cast<int>(changed->operation) << ")";
  } else {
    *os << "none";
  }
}

namespace {

using testing::monitorShakeConfiguration;
using testing::zigzag;

using Decision = DragMonitorPointerDecision;

DragMonitorPointerSession freshSession() {
  DragMonitorPointerSession session{ShakeDetector(monitorShakeConfiguration())};
  session.begin(false);
  return session;
}

std::vector<Decision> drag(DragMonitorPointerSession& session, const std::vector<PointerSample>& stream,
                           bool ignoreSystemGesture = false) {
  std::vector<Decision> decisions;
  for (const auto& sample : stream) decisions.push_back(session.dragged(sample, ignoreSystemGesture));
  return decisions;
}

const Decision none = Decision::none();
const Decision candidate = Decision::activationCandidate(TransferOperation::move);
const Decision changed = Decision::shelfDragChanged(TransferOperation::move);

TEST(DragMonitorPointerSessionTest, AShakeBecomesACandidateAndConfirmationTurnsTheRestIntoShelfMovement) {
  auto session = freshSession();
  EXPECT_EQ(drag(session, zigzag(4)), (std::vector<Decision>{none, none, none, candidate}));
  session.confirmShelfActivated();
  // The detector is no longer fed: even a new shake reports only movement.
  EXPECT_EQ(drag(session, zigzag(6, 30, 2.0)), std::vector<Decision>(6, changed));
  EXPECT_TRUE(session.end());
  EXPECT_FALSE(session.end());
  // The next press starts looking for a shake again.
  session.begin(false);
  EXPECT_EQ(drag(session, zigzag(4, 30, 4.0)).back(), candidate);
}

TEST(DragMonitorPointerSessionTest, ARejectedCandidateStartsTheDetectorOverInTheSamePress) {
  auto session = freshSession();
  EXPECT_EQ(drag(session, zigzag(4)).back(), candidate);
  session.rejectActivationCandidate();
  // The stroke list and the cool-down are gone: a full new shake is needed, and is found at once.
  EXPECT_EQ(drag(session, zigzag(4, 30, 0.5)), (std::vector<Decision>{none, none, none, candidate}));
  EXPECT_FALSE(session.end());

  // A rejection also withdraws an activation already confirmed: samples feed the detector again
  // and mouse-up reports nothing.
  session.begin(false);
  session.confirmShelfActivated();
  session.rejectActivationCandidate();
  EXPECT_EQ(drag(session, zigzag(4, 30, 2.0)), (std::vector<Decision>{none, none, none, candidate}));
  EXPECT_FALSE(session.end());
}

TEST(DragMonitorPointerSessionTest, IgnoredPressesStayIgnoredUntilTheNextPress) {
  struct Case {
    const char* name;
    bool ignoredAtMouseDown;
    int samplesBeforeTheGesture;  // then one sample with ignoreSystemGesture true
  };
  for (const Case c : {Case{"ignored at mouse-down", true, 0}, Case{"ignored from a later sample", false, 2}}) {
    DragMonitorPointerSession session{ShakeDetector(monitorShakeConfiguration())};
    session.begin(c.ignoredAtMouseDown);
    const auto stream = zigzag(12);
    std::size_t i = 0;
    for (; i < static_cast<std::size_t>(c.samplesBeforeTheGesture); ++i) {
      EXPECT_EQ(session.dragged(stream[i], false), none) << c.name;
    }
    if (!c.ignoredAtMouseDown) {
      EXPECT_EQ(session.dragged(stream[i++], true), none) << c.name;
    }
    for (; i < stream.size(); ++i) EXPECT_EQ(session.dragged(stream[i], false), none) << c.name << " sample " << i;
    // A rejected candidate does not lift the ignore.
    session.rejectActivationCandidate();
    EXPECT_EQ(drag(session, zigzag(4, 30, 3.0)), std::vector<Decision>(4, none)) << c.name;
    EXPECT_FALSE(session.end()) << c.name;
    // `end` forgets the press: samples count again without a new `begin`.
    EXPECT_EQ(drag(session, zigzag(4, 30, 5.0)).back(), candidate) << c.name;
  }
}

TEST(DragMonitorPointerSessionTest, AnIgnoredSampleAfterActivationStillIgnoresTheRest) {
  auto session = freshSession();
  drag(session, zigzag(4));
  session.confirmShelfActivated();
  EXPECT_EQ(drag(session, zigzag(2, 30, 1.0), true), std::vector<Decision>(2, none));
  EXPECT_EQ(drag(session, zigzag(2, 30, 2.0)), std::vector<Decision>(2, none));
  // The activation itself is still reported at mouse-up.
  EXPECT_TRUE(session.end());
}

TEST(DragMonitorPointerSessionTest, ResetForgetsActivationIgnoreAndStrokes) {
  auto session = freshSession();
  drag(session, zigzag(3));
  session.confirmShelfActivated();
  session.reset();
  EXPECT_FALSE(session.end());
  // The two strokes made before the reset are gone: three more samples are needed.
  EXPECT_EQ(drag(session, zigzag(4, 30, 0.375)), (std::vector<Decision>{none, none, none, candidate}));

  session.begin(true);
  session.reset();
  EXPECT_EQ(drag(session, zigzag(4, 30, 2.0)).back(), candidate);
}

}  // namespace
}  // namespace trovane
