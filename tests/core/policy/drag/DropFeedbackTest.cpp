/*
 * Checks the two steps that turn a drop point into feedback for the user. The classifier takes a
 * point and a list of windows and answers with the file manager, a named application or nothing.
 * The resolver takes such a destination together with the transfer mode and gives a message, a
 * shake flag and the modes that should sparkle. Each step is tested on its own from a table, so
 * the resolver rows build their destinations directly. Message texts depend on the language
 * override that the test holds while it calls the resolver.
 */
#include "core/model/AppLocalization.h"
#include "core/policy/drag/DropDestination.h"
#include "core/policy/drag/DropFeedback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovane {
namespace {

const ShelfRect screenWide{0, 0, 1440, 900};
// Spans x from 100 to 300 and y from 100 to 200, so the edge rows below probe x = 300 and y = 200
// exactly.
const ShelfRect small{100, 100, 200, 100};

// Flattens a destination to text, so that two can be compared and a mismatch prints readably. The
// "application " prefix keeps an application called "finder" apart from the file manager itself.
std::string describe(const DropDestination& destination) {
  if (const auto* application = std::get_if<DropDestination::Application>(&destination.value)) {
    return "application " + application->name;
  }
  return std::holds_alternative<DropDestination::Finder>(destination.value) ? "finder" : "none";
}

TEST(DropDestinationClassifierTest, TheFrontmostWindowUnderThePointDecides) {
  const struct {
    const char* name;
    ShelfPoint point;
    // Listed from front to back: the first window that contains the point and is not passed over
    // decides.
    std::vector<ProbeWindow> windows;
    DropDestination expected;
  } cases[] = {
      {"the program's own window is passed over", {150, 150}, {{"Trovane", small}, {"Preview", screenWide}},
       DropDestination::application("Preview")},
      {"a file manager in front wins", {150, 150}, {{"Finder", small}, {"Preview", screenWide}},
       DropDestination::finder()},
      {"an application in front of a file manager", {150, 150}, {{"Notes", small}, {"Finder", screenWide}},
       DropDestination::application("Notes")},
      {"the right edge is inside", {300, 150}, {{"Preview", small}}, DropDestination::application("Preview")},
      {"the top edge is inside", {150, 200}, {{"Preview", small}}, DropDestination::application("Preview")},
      {"windows without an owner are passed over", {150, 150}, {{"", small}, {"Notes", screenWide}},
       DropDestination::application("Notes")},
      {"a window elsewhere does not count", {50, 50}, {{"Preview", small}, {"Finder", screenWide}},
       DropDestination::finder()},
      {"the file manager's name is matched exactly", {150, 150}, {{"finder", small}},
       DropDestination::application("finder")},
      {"only the exact owner is ignored", {150, 150}, {{"Trovane Helper", small}},
       DropDestination::application("Trovane Helper")},
      {"nothing under the point", {1000, 1000}, {{"Preview", small}}, DropDestination::none()},
      {"no windows", {150, 150}, {}, DropDestination::none()},
      {"only the program's own window", {150, 150}, {{"Trovane", screenWide}}, DropDestination::none()},
  };
  // One classifier serves all rows, since the point, the windows and the program's own name are
  // passed with each call.
  const DropDestinationClassifier classifier;
  for (const auto& c : cases) {
    EXPECT_EQ(describe(classifier.classify(c.point, c.windows, "Trovane")), describe(c.expected)) << c.name;
  }
}

TEST(DropFeedbackResolverTest, FeedbackPerDestinationAndMode) {
  // The expected texts below are Korean, so the override has to be in place before the resolver is
  // called.
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  // Shared by three rows, because the file manager gets the same message in every transfer mode.
  const std::string finderMessage = "여기에는 넣을 수 없습니다 — 권한이나 볼륨을 확인하십시오.";
  const struct {
    DropDestination destination;
    TransferOperation mode;
    DropFeedback expected;
  } cases[] = {
      {DropDestination::none(), TransferOperation::auto_, DropFeedback::silent},
      {DropDestination::none(), TransferOperation::copy, DropFeedback::silent},
      {DropDestination::none(), TransferOperation::move, DropFeedback::silent},
      {DropDestination::finder(), TransferOperation::auto_, {finderMessage, true, {}}},
      {DropDestination::finder(), TransferOperation::copy, {finderMessage, true, {}}},
      {DropDestination::finder(), TransferOperation::move, {finderMessage, true, {}}},
      {DropDestination::application("Notes"), TransferOperation::move,
       {"‘Notes’에는 ‘이동’으로 넣을 수 없습니다 — ‘복사’나 ‘자동’으로 바꾸면 됩니다.", true,
        {TransferOperation::copy, TransferOperation::auto_}}},
      {DropDestination::application("Notes"), TransferOperation::copy, {"‘Notes’에는 파일을 넣을 수 없습니다.", true, {}}},
      {DropDestination::application("Notes"), TransferOperation::auto_, {"‘Notes’에는 파일을 넣을 수 없습니다.", true, {}}},
      // An owner name is inserted as it is, never read as a placeholder.
      {DropDestination::application("{1} {0}"), TransferOperation::copy,
       {"‘{1} {0}’에는 파일을 넣을 수 없습니다.", true, {}}},
  };
  // The fields are compared one by one, so a failure shows which part is wrong, and for which
  // destination and mode.
  for (const auto& c : cases) {
    const auto feedback = DropFeedbackResolver::feedback(c.mode, c.destination);
    EXPECT_EQ(feedback.message, c.expected.message) << describe(c.destination) << " " << displayTitle(c.mode);
    EXPECT_EQ(feedback.shouldShake, c.expected.shouldShake) << describe(c.destination) << " " << displayTitle(c.mode);
    EXPECT_EQ(feedback.sparkleModes, c.expected.sparkleModes) << describe(c.destination) << " " << displayTitle(c.mode);
  }
  // The rows for no destination compare against this constant and would still pass if it carried a
  // message, so its emptiness is checked by itself.
  EXPECT_FALSE(DropFeedback::silent.message);
  EXPECT_FALSE(DropFeedback::silent.shouldShake);
  EXPECT_TRUE(DropFeedback::silent.sparkleModes.empty());
}

// Covers the three message shapes in English: an application refusing a move, an application
// refusing files altogether, and the file manager.
TEST(DropFeedbackResolverTest, MessagesRenderInEnglish) {
  const AppLocalization::OverrideLanguage english(AppLanguage::english);
  EXPECT_EQ(DropFeedbackResolver::feedback(TransferOperation::move, DropDestination::application("Notes")).message,
            "‘Notes’ doesn’t accept ‘Move’ — switch to ‘Copy’ or ‘Auto’ instead.");
  EXPECT_EQ(DropFeedbackResolver::feedback(TransferOperation::copy, DropDestination::application("Notes")).message,
            "‘Notes’ doesn’t accept files.");
  EXPECT_EQ(DropFeedbackResolver::feedback(TransferOperation::auto_, DropDestination::finder()).message,
            "Can’t drop here — check the permissions or the volume.");
}

}  // namespace
}  // namespace trovane
