/*
 * Turns the result of probing a file, together with whether an identity was captured for it
 * earlier, into a drag decision, a refusal sentence and a source state per entry, and checks that
 * these agree. The first tests build probe results by hand, so the rules run without touching a
 * disk. The fixture further down writes real files and takes entries the whole way: candidates()
 * probes an entry's files, then assess() folds the results into one refusal and a map of states.
 * Candidate order matters throughout, because the first refused one supplies the refusal.
 */
#include "core/model/AppLocalization.h"
#include "core/model/ShelfDragIdentityGate.h"
#include "tests/core/model/ShelfFixtures.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace trovane {
namespace {

using Decision = ShelfDragIdentityGate::Decision;
using Refusal = ShelfDragIdentityRefusal;
using testing::filesSnapshot;
using testing::TemporaryFolder;

// Nothing here creates this file. It only fills the location field of the hand-built probe
// results.
const Url place = *Url::fileUrl("/home/user/report.pdf");

// The identity captured when the file came to the shelf.
const FileIdentity captured{1, 10, 100, Date{1000.0}, Date{2000.0}, false};
// A safe save: new file number and size, creation date within a second, modification not gone back.
const FileIdentity savedInPlace{1, 11, 120, Date{1000.8}, Date{1999.5}, false};
// Another file put at the same path.
const FileIdentity otherFile{1, 12, 100, Date{1500.0}, Date{2500.0}, false};

FileProbeResult present() { return FileProbeResult::Present{place, captured}; }
// By default the expected identity is the captured one. Passing std::nullopt builds a replacement
// with nothing to compare against, which is refused even for savedInPlace. Against captured,
// savedInPlace is 0.8 s later in creation and 0.5 s earlier in modification and still counts as a
// rewrite; otherFile was created 500 s later and does not.
FileProbeResult replacedBy(const FileIdentity& actual, std::optional<FileIdentity> expected = captured) {
  return FileProbeResult::Replaced{place, expected, actual};
}
FileProbeResult absent() { return FileProbeResult::Absent{}; }
FileProbeResult unavailable(FileProbeFailure failure) { return FileProbeResult::Unavailable{failure}; }

// Each row goes through decision(), shelfSourceState() and a one-candidate assess(), so the three
// cannot drift apart unnoticed. The baseline flag changes the outcome for a present file: with it
// the drag is allowed, without it the answer is SourceIdentityUnknown. The rewritten and missing
// rows expect the same outcome with the flag set or clear.
TEST(ShelfDragIdentityGateTest, DecidesEachProbeResultAndItsSourceState) {
  struct Case {
    const char* name;
    FileProbeResult probe;
    bool baseline;
    Decision decision;
    ShelfSourceState state;
  };
  const Case cases[] = {
      {"present with baseline", present(), true, Decision::Allow{}, ShelfSourceState::verified},
      {"present without baseline", present(), false, Decision::Refuse{Refusal::SourceIdentityUnknown{}},
       ShelfSourceState::unverifiable},
      {"rewritten in place", replacedBy(savedInPlace), true, Decision::AllowRewrittenInPlace{}, ShelfSourceState::verified},
      {"rewritten in place, baseline not consulted", replacedBy(savedInPlace), false, Decision::AllowRewrittenInPlace{},
       ShelfSourceState::verified},
      {"different file", replacedBy(otherFile), true, Decision::Refuse{Refusal::SourceReplaced{}},
       ShelfSourceState::replaced},
      {"replaced without an expected identity", replacedBy(savedInPlace, std::nullopt), true,
       Decision::Refuse{Refusal::SourceReplaced{}}, ShelfSourceState::replaced},
      {"missing", absent(), true, Decision::Refuse{Refusal::SourceMissing{}}, ShelfSourceState::missing},
      {"missing without baseline", absent(), false, Decision::Refuse{Refusal::SourceMissing{}}, ShelfSourceState::missing},
  };
  // Copied into a vector because the array has a fixed size and the loop below appends one row per
  // probe failure.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (const auto failure : {FileProbeFailure::staleBookmark, FileProbeFailure::bookmarkResolutionFailed,
                             FileProbeFailure::permissionDenied, FileProbeFailure::ioError,
                             FileProbeFailure::danglingSymlink, FileProbeFailure::volumeUnreachable}) {
    // The expected refusal is built from the same failure value that the probe reports, so the
    // reason has to travel with the refusal.
    all.push_back({"unverifiable", unavailable(failure), true, Decision::Refuse{Refusal::SourceUnverifiable{failure}},
                   ShelfSourceState::unverifiable});
  }

  for (const auto& c : all) {
    const auto decision = ShelfDragIdentityGate::decision(c.probe, c.baseline);
    EXPECT_EQ(decision, c.decision) << c.name;
    // Allow and AllowRewrittenInPlace both permit the drag; Refuse alone blocks it.
    EXPECT_EQ(decision.permitsDrag(), !c.decision.is<Decision::Refuse>()) << c.name;
    EXPECT_EQ(shelfSourceState(c.probe, c.baseline), c.state) << c.name;

    const auto id = Uuid::random();
    // With a single candidate, folding has nothing to combine, so the assessment must repeat the
    // plain decision and hold exactly one state, under this id.
    const auto assessment = ShelfDragIdentityGate::assess({{id, c.probe, c.baseline}});
    const auto* refuse = c.decision.as<Decision::Refuse>();
    // One branch has to be spelled as an optional: a bare Refusal and std::nullopt have no common
    // type for the conditional operator.
    EXPECT_EQ(assessment.refusal, refuse ? std::optional<Refusal>(refuse->refusal) : std::nullopt) << c.name;
    EXPECT_EQ(assessment.permitsDrag(), refuse == nullptr) << c.name;
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // template list and the braces.
    EXPECT_EQ(assessment.sourceStates, (std::map<Uuid, ShelfSourceState>{{id, c.state}})) << c.name;
    if (refuse) {
      // A refusal can name its source state without the probe result. Both routes must give the
      // same state, or the text shown and the mark on the entry would disagree.
      EXPECT_EQ(refuse->refusal.sourceState(), c.state) << c.name;
    }
  }
}

// A refusal has two sentences: one says the item was not exported, the other that the action was
// not carried out. The Korean sentence doubles as the key into the English table, so rewording it
// here or in the product means changing that key too.
TEST(ShelfDragIdentityGateTest, RefusalsSayWhyInBothSentences) {
  struct Case {
    Refusal refusal;
    const char* message;
    const char* fileActionMessage;
    ShelfSourceState state;
  };
  // Shared by three rows with different probe failures: the kind of failure does not change the
  // wording.
  const char* unverifiableMessage = "원본을 확인할 수 없어 내보내지 않았습니다 — 항목은 선반에 남겨 두었습니다.";
  const char* unverifiableAction = "원본을 확인할 수 없어 작업하지 않았습니다 — 항목은 선반에 남겨 두었습니다.";
  const Case cases[] = {
      {Refusal::SourceUnverifiable{FileProbeFailure::volumeUnreachable}, unverifiableMessage, unverifiableAction,
       ShelfSourceState::unverifiable},
      {Refusal::SourceUnverifiable{FileProbeFailure::staleBookmark}, unverifiableMessage, unverifiableAction,
       ShelfSourceState::unverifiable},
      {Refusal::SourceUnverifiable{FileProbeFailure::bookmarkResolutionFailed}, unverifiableMessage, unverifiableAction,
       ShelfSourceState::unverifiable},
      {Refusal::SourceMissing{}, "원본을 찾을 수 없어 내보내지 않았습니다 — 항목은 선반에 남겨 두었습니다.",
       "원본을 찾을 수 없어 작업하지 않았습니다 — 항목은 선반에 남겨 두었습니다.", ShelfSourceState::missing},
      {Refusal::SourceReplaced{}, "같은 자리에 다른 파일이 있어 내보내지 않았습니다 — 원본을 확인하십시오.",
       "같은 자리에 다른 파일이 있어 작업하지 않았습니다 — 원본을 확인하십시오.", ShelfSourceState::replaced},
      {Refusal::SourceIdentityUnknown{},
       "이 항목은 원본 확인 기록이 없어 내보내지 않았습니다 — 파일을 선반에 다시 올리십시오.",
       "이 항목은 원본 확인 기록이 없어 작업하지 않았습니다 — 파일을 선반에 다시 올리십시오.",
       ShelfSourceState::unverifiable},
  };
  for (const auto& c : cases) {
    {
      // The override is a local object, so the inner block ends its lifetime before the English
      // one below is created.
      const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
      EXPECT_EQ(c.refusal.message(), c.message);
      EXPECT_EQ(c.refusal.fileActionMessage(), c.fileActionMessage);
    }
    {
      const AppLocalization::OverrideLanguage english(AppLanguage::english);
      // The expected English text is looked up rather than spelled out. This checks that message()
      // uses the table, not what the translation says.
      EXPECT_EQ(c.refusal.message(), AppLocalization::english().at(c.message));
      EXPECT_EQ(c.refusal.fileActionMessage(), AppLocalization::english().at(c.fileActionMessage));
    }
    EXPECT_EQ(c.refusal.sourceState(), c.state) << c.message;
  }
}

// The refusal comes from the first refused candidate in list order, while the states are kept per
// entry id. When several candidates share an id, a refused file's state replaces an earlier one,
// but a passing file never clears a refused one.
TEST(ShelfDragIdentityGateTest, AssessmentKeepsTheFirstRefusalAndMarksEveryCandidate) {
  const auto a = Uuid::random();
  const auto b = Uuid::random();
  const auto c = Uuid::random();
  using States = std::map<Uuid, ShelfSourceState>;
  struct Case {
    const char* name;
    std::vector<ShelfDragIdentityCandidate> candidates;
    std::optional<Refusal> refusal;
    States states;
  };
  // Order within a row is part of the case. In "passing candidates around a refusal", a passes as
  // a rewrite, b is refused for lacking a baseline and c for being missing; b comes first, so the
  // refusal is SourceIdentityUnknown, yet c is still marked missing.
  const Case cases[] = {
      {"nothing carried", {}, std::nullopt, {}},
      {"missing before replaced",
       {{a, absent(), true}, {b, replacedBy(otherFile), true}},
       Refusal::SourceMissing{},
       {{a, ShelfSourceState::missing}, {b, ShelfSourceState::replaced}}},
      {"verified, then an unreachable volume",
       {{a, present(), true}, {b, unavailable(FileProbeFailure::volumeUnreachable), true}},
       Refusal::SourceUnverifiable{FileProbeFailure::volumeUnreachable},
       {{a, ShelfSourceState::verified}, {b, ShelfSourceState::unverifiable}}},
      {"passing candidates around a refusal",
       {{a, replacedBy(savedInPlace), true}, {b, present(), false}, {c, absent(), true}},
       Refusal::SourceIdentityUnknown{},
       {{a, ShelfSourceState::verified}, {b, ShelfSourceState::unverifiable}, {c, ShelfSourceState::missing}}},
      {"all pass", {{a, present(), true}, {b, replacedBy(savedInPlace), false}}, std::nullopt,
       {{a, ShelfSourceState::verified}, {b, ShelfSourceState::verified}}},
      // Several candidates of one entry are several of its files.
      {"a later passing file does not hide a refused one",
       {{a, unavailable(FileProbeFailure::permissionDenied), true}, {a, present(), true}},
       Refusal::SourceUnverifiable{FileProbeFailure::permissionDenied},
       {{a, ShelfSourceState::unverifiable}}},
      {"a later refused file marks the entry", {{a, present(), true}, {a, absent(), false}}, Refusal::SourceMissing{},
       {{a, ShelfSourceState::missing}}},
      {"the later of two refusals marks the entry, the first decides the text",
       {{a, absent(), true}, {a, replacedBy(otherFile), true}},
       Refusal::SourceMissing{},
       {{a, ShelfSourceState::replaced}}},
  };
  for (const auto& testCase : cases) {
    const auto assessment = ShelfDragIdentityGate::assess(testCase.candidates);
    EXPECT_EQ(assessment.refusal, testCase.refusal) << testCase.name;
    // An empty candidate list has no refusal and therefore permits the drag.
    EXPECT_EQ(assessment.permitsDrag(), !testCase.refusal) << testCase.name;
    EXPECT_EQ(assessment.sourceStates, testCase.states) << testCase.name;
  }

  // Stays in force until the end of the test, because the sentence compared below is the Korean
  // one.
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  // The first candidate passes, so the message has to come from the second one.
  const auto unreachable = ShelfDragIdentityGate::assess(
      {{a, present(), true}, {b, unavailable(FileProbeFailure::volumeUnreachable), true}});
  ASSERT_TRUE(unreachable.refusal);
  EXPECT_EQ(unreachable.refusal->message(), "원본을 확인할 수 없어 내보내지 않았습니다 — 항목은 선반에 남겨 두었습니다.");
}

// One decision answers both requirements, so the files need not be judged again for a stricter
// action. A rewrite in place passes the lenient requirement and becomes SourceReplaced under the
// exact one; outright refusals are the same under both.
TEST(ShelfDragIdentityGateTest, FileActionsAskForTheirOwnStrictness) {
  using Requirement = FileActionIdentityRequirement;
  struct Case {
    const char* name;
    std::vector<FileProbeResult> files;  // one entry's files, with a captured identity
    std::optional<Refusal> lenient;      // opening, previewing, revealing, info
    std::optional<Refusal> exact;        // colour tags
  };
  // A real refusal outranks a rewrite, even a rewrite listed earlier. In "first refused file
  // decides" the rewritten file comes first and would give SourceReplaced under the exact
  // requirement, but the missing file behind it makes both answers SourceMissing.
  const Case cases[] = {
      {"no file", {}, std::nullopt, std::nullopt},
      {"in place", {present()}, std::nullopt, std::nullopt},
      {"rewritten in place", {replacedBy(savedInPlace)}, std::nullopt, Refusal::SourceReplaced{}},
      {"one of two files rewritten", {present(), replacedBy(savedInPlace)}, std::nullopt, Refusal::SourceReplaced{}},
      {"different file", {replacedBy(otherFile)}, Refusal::SourceReplaced{}, Refusal::SourceReplaced{}},
      {"first refused file decides", {replacedBy(savedInPlace), absent(), replacedBy(otherFile)},
       Refusal::SourceMissing{}, Refusal::SourceMissing{}},
      {"unreadable", {unavailable(FileProbeFailure::ioError)}, Refusal::SourceUnverifiable{FileProbeFailure::ioError},
       Refusal::SourceUnverifiable{FileProbeFailure::ioError}},
  };
  const auto id = Uuid::random();
  for (const auto& c : cases) {
    std::vector<ShelfDragIdentityCandidate> candidates;
    // The baseline flag is set for each file, so SourceIdentityUnknown cannot arise in this table.
    for (const auto& file : c.files) candidates.push_back({id, file, true});
    const auto decision = ShelfDragIdentityGate::decision(candidates);
    EXPECT_EQ(decision.refusal(Requirement::allowRewrittenInPlace), c.lenient) << c.name;
    EXPECT_EQ(decision.refusal(Requirement::exact), c.exact) << c.name;
    // The list overload must agree with the single-probe overload when there is just one file. An
    // empty list has no single counterpart to compare with.
    if (c.files.size() == 1) {
      EXPECT_EQ(decision, ShelfDragIdentityGate::decision(c.files[0], true)) << c.name;
    }
  }
}

// Runs the gate on real files in a temporary folder, with a probe that reads the same file system
// the entries are captured from.
class ShelfDragIdentityGateFilesTest : public ::testing::Test {
 protected:
  Url write(const std::string& name) { return *Url::fileUrl(folder.write(name)); }
  // Probes again on each call, so a test can change the disk between two calls and see the new
  // verdict for the same entry.
  ShelfDragIdentityAssessment assess(const ShelfEntry& entry) {
    return ShelfDragIdentityGate::assess(ShelfDragIdentityGate::candidates(entry, probe));
  }

  TemporaryFolder folder;
  testing::RealFileServices files;
  // Built from files.fileSystem, so it must stay declared after files: members are initialised in
  // declaration order.
  FileProbe probe{files.fileSystem};
};

// The entry is built once and never updated. The different verdicts come from probing the changed
// disk again.
TEST_F(ShelfDragIdentityGateFilesTest, AFileEntryPassesWhileItsFileIsInPlace) {
  const auto url = write("notes.txt");
  const ShelfEntry entry(Uuid::random(), url, files.fileSystem, files.bookmarks);

  const auto candidates = ShelfDragIdentityGate::candidates(entry, probe);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].id, entry.id);
  EXPECT_TRUE(candidates[0].probeResult.is<FileProbeResult::Present>());
  EXPECT_TRUE(candidates[0].hasCapturedBaseline);
  EXPECT_EQ(assess(entry), (ShelfDragIdentityAssessment{std::nullopt, {{entry.id, ShelfSourceState::verified}}}));

  // Edited in place: the same file, still passes.
  std::ofstream(url.path(), std::ios::app) << " and more";
  EXPECT_TRUE(assess(entry).permitsDrag());

  std::filesystem::remove(url.path());
  EXPECT_EQ(assess(entry), (ShelfDragIdentityAssessment{Refusal::SourceMissing{}, {{entry.id, ShelfSourceState::missing}}}));
}

TEST_F(ShelfDragIdentityGateFilesTest, AFileWithoutACapturedIdentityIsRefused) {
  const auto url = write("unknown.txt");
  // The reference is made from the URL alone and so has no captured identity. The file exists and
  // the entry is stored as verified, yet the gate answers unverifiable: it judges the probe and
  // the baseline, not the stored state.
  const ShelfEntry entry(Uuid::random(), filesSnapshot({url}), FileReference(url), ShelfSourceState::verified,
                         std::nullopt);
  EXPECT_EQ(assess(entry),
            (ShelfDragIdentityAssessment{Refusal::SourceIdentityUnknown{}, {{entry.id, ShelfSourceState::unverifiable}}}));
}

TEST_F(ShelfDragIdentityGateFilesTest, EveryFileOfAnEntryIsJudged) {
  const auto first = write("first.txt");
  const auto second = write("second.txt");
  const ShelfEntry both = ShelfEntry::capturing(Uuid::random(), filesSnapshot({first, second}), files.fileSystem, files.bookmarks);

  // Only the first file has a captured identity; the second cannot be vouched for.
  const auto candidates = ShelfDragIdentityGate::candidates(both, probe);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_TRUE(candidates[0].hasCapturedBaseline);
  EXPECT_FALSE(candidates[1].hasCapturedBaseline);
  // The second file is found and its identity can be read now, but nothing was recorded earlier to
  // compare it with.
  EXPECT_EQ(candidates[1].probeResult, FileProbeResult(FileProbeResult::Present{
                                           second, FileIdentity::capture(second, PosixFileSystem::shared())}));
  EXPECT_EQ(assess(both),
            (ShelfDragIdentityAssessment{Refusal::SourceIdentityUnknown{}, {{both.id, ShelfSourceState::unverifiable}}}));

  // A missing file is reported as missing even without a baseline, so the refusal changes from
  // SourceIdentityUnknown.
  std::filesystem::remove(second.path());
  EXPECT_EQ(assess(both), (ShelfDragIdentityAssessment{Refusal::SourceMissing{}, {{both.id, ShelfSourceState::missing}}}));

  // Without any reference, every file is probed without a baseline.
  auto unreferenced = both;
  // Works on a copy, so both keeps its reference.
  unreferenced.reference.reset();
  const auto loose = ShelfDragIdentityGate::candidates(unreferenced, probe);
  ASSERT_EQ(loose.size(), 2u);
  EXPECT_FALSE(loose[0].hasCapturedBaseline);
  // By now second.txt is gone but first.txt is still there. The first candidate is present without
  // a baseline and gives SourceIdentityUnknown; the second would give SourceMissing, but the first
  // refusal wins.
  EXPECT_EQ(assess(unreferenced).refusal, Refusal(Refusal::SourceIdentityUnknown{}));
}

TEST_F(ShelfDragIdentityGateFilesTest, TheReferencedFileIsProbedOnceAndContentNotAtAll) {
  const auto url = write("docs/plan.txt");
  // The same file with a "." component in its path, so the snapshot and the reference spell it
  // differently.
  const auto sameFileOtherSpelling = *Url::fileUrl((folder.path() / "docs" / "." / "plan.txt").string());
  const ShelfEntry entry(Uuid::random(), filesSnapshot({sameFileOtherSpelling}),
                         FileReference::capturing(url, files.fileSystem, files.bookmarks), ShelfSourceState::verified, std::nullopt);
  // If the two spellings were taken for two files, the snapshot's one would become a second
  // candidate without a baseline, and the drag below would be refused.
  EXPECT_EQ(ShelfDragIdentityGate::candidates(entry, probe).size(), 1u);
  EXPECT_TRUE(assess(entry).permitsDrag());

  // Text names no file, so there is nothing to probe; the assessment stays at its default, with no
  // refusal and no states.
  EXPECT_TRUE(ShelfDragIdentityGate::candidates(testing::textEntry("hello"), probe).empty());
  EXPECT_EQ(assess(testing::textEntry("hello")), ShelfDragIdentityAssessment{});
}

}  // namespace
}  // namespace trovane
