/*
 * Checks the small presentation and policy types that turn plain state into menu texts, button
 * descriptions, flags and actions. Most tests walk a table: a row supplies the input, the
 * presentation is built, and inBothLanguages renders it in Korean and then in English for
 * comparison with a Strings pair. Some types look their text up when a method is called, while
 * others store it when they are built. For the second kind, construction itself has to happen
 * inside the callable given to inBothLanguages, or both results would share one language.
 */
#include "core/model/AppLocalization.h"
#include "core/policy/presentation/LaunchAtLoginMenuPresentation.h"
#include "core/policy/presentation/PermissionOnboardingPolicy.h"
#include "core/policy/presentation/ShakeReadiness.h"
#include "core/policy/presentation/ShelfChromeButtonPresentation.h"
#include "core/policy/presentation/ShelfClearConfirmationPresentation.h"
#include "core/policy/presentation/ShelfRestartLossHintPresentation.h"
#include "core/policy/presentation/ShelfStatusMenuPresentation.h"
#include "core/policy/presentation/ShelfUndoRestorePresentation.h"
#include "core/policy/presentation/TransferHistoryRowPresentation.h"

#include <gtest/gtest.h>

#include <functional>

namespace trovane {
namespace {

using Strings = std::pair<const char*, const char*>;  // Korean, English

// What `text()` gives in Korean and then in English.
template <typename Text>
auto inBothLanguages(Text text) {
  using Result = std::decay_t<decltype(text())>;
  // The Korean result has to outlive the inner scope, and an optional allows that without asking
  // Result to have a default constructor.
  std::optional<Result> korean;
  {
    // The inner scope ends this override before the English one starts, so the two never overlap.
    const AppLocalization::OverrideLanguage language(AppLanguage::korean);
    korean.emplace(text());
  }
  const AppLocalization::OverrideLanguage language(AppLanguage::english);
  // The second call runs before the local override is destroyed, so it still renders in English.
  // The callable runs twice in all and must not use up what it captures.
  return std::pair<Result, Result>(std::move(*korean), text());
}

// The first element is Korean and the second English, the order in which inBothLanguages returns
// them. Comparing std::string with a C string compares the characters, not the pointers.
void expectBoth(const std::pair<std::string, std::string>& rendered, Strings expected) {
  EXPECT_EQ(rendered.first, expected.first);
  EXPECT_EQ(rendered.second, expected.second);
}

// An optional text pair as the pair of optional texts it is compared with.
std::pair<std::optional<std::string>, std::optional<std::string>> optionalBoth(const std::optional<Strings>& texts) {
  // No texts means a pair of two empty optionals, which is what inBothLanguages returns when the
  // callable gives nullopt in both languages.
  if (!texts) return {};
  return {texts->first, texts->second};
}

// Negative counts are kept as 0. A missing clearable count means that all items can be cleared, so
// 4 items give 4, while an explicit 0 or -1 disables clearing although the shelf is not empty. The
// empty detail is the badge of an empty shelf only: with 4 items, "Super+F1" gives way to the
// count.
TEST(ShelfStatusMenuPresentationTest, CountsBadgeAndClearing) {
  const std::optional<Strings> none;
  const struct {
    int itemCount;
    std::optional<int> clearable;
    std::optional<std::string> emptyDetail;
    int keptItems;
    int keptClearable;
    bool canClear;
    std::optional<Strings> badge;
  } cases[] = {
      {-3, std::nullopt, "Ctrl+Alt+Space", 0, 0, false, Strings{"Ctrl+Alt+Space", "Ctrl+Alt+Space"}},
      {0, std::nullopt, std::nullopt, 0, 0, false, none},
      {4, std::nullopt, "Super+F1", 4, 4, true, Strings{"4개", "4 on shelf"}},
      {4, 0, std::nullopt, 4, 0, false, Strings{"4개", "4 on shelf"}},
      {4, -1, std::nullopt, 4, 0, false, Strings{"4개", "4 on shelf"}},
      {1, 1, std::nullopt, 1, 1, true, Strings{"1개", "1 on shelf"}},
  };
  for (const auto& c : cases) {
    const ShelfStatusMenuPresentation presentation(c.itemCount, c.clearable, true, c.emptyDetail);
    EXPECT_EQ(presentation.itemCount, c.keptItems);
    EXPECT_EQ(presentation.clearableItemCount, c.keptClearable);
    EXPECT_TRUE(presentation.canUndoLastRemoval);
    // Opening stays possible in every row, even with no items.
    EXPECT_TRUE(presentation.canOpenShelf());
    EXPECT_EQ(presentation.canClearShelf(), c.canClear) << c.itemCount;
    EXPECT_EQ(inBothLanguages([&] { return presentation.itemCountDetail(); }), optionalBoth(c.badge)) << c.itemCount;
  }
  // These titles need no instance, so the static functions themselves are passed as the callable.
  expectBoth(inBothLanguages(ShelfStatusMenuPresentation::openShelfTitle), {"선반 열기", "Open Shelf"});
  expectBoth(inBothLanguages(ShelfStatusMenuPresentation::clearShelfTitle), {"선반 비우기", "Clear Shelf"});
  expectBoth(inBothLanguages(ShelfStatusMenuPresentation::undoLastRemovalTitle),
             {"마지막 제거 되돌리기", "Undo Last Removal"});
}

TEST(ShelfStatusMenuPresentationTest, RendersInTheLanguageOfTheReadNotOfTheConstruction) {
  // The optional lets the object be built under the Korean override and still exist after that
  // override has ended.
  std::optional<ShelfStatusMenuPresentation> presentation;
  {
    const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
    presentation.emplace(2, std::nullopt, false, std::nullopt);
    EXPECT_EQ(presentation->itemCountDetail(), "2개");
  }
  const AppLocalization::OverrideLanguage english(AppLanguage::english);
  // The same object now answers in English, so it must keep the count and not a finished text. A
  // menu model built before a language change therefore stays usable.
  EXPECT_EQ(presentation->itemCountDetail(), "2 on shelf");
}

TEST(ShelfChromeButtonPresentationTest, SymbolsAndDescriptionsOfTheHeaderButtons) {
  using Target = ShelfQuickSelection::Target;
  const struct {
    // std::function gives the plain static functions and the lambdas one type. quickSelect needs
    // the lambdas because it takes arguments.
    std::function<ShelfChromeButtonPresentation()> make;
    const char* symbol;
    Strings description;
  } cases[] = {
      {ShelfChromeButtonPresentation::clear, "trash", {"선반 비우기", "Clear Shelf"}},
      {ShelfChromeButtonPresentation::undoClear, "arrow.uturn.backward", {"마지막 비우기 되돌리기", "Undo Last Clear"}},
      {[] { return ShelfChromeButtonPresentation::quickSelect(Target::allFiles, false); }, "checkmark.circle",
       {"모든 파일 선택", "Select All Files"}},
      {[] { return ShelfChromeButtonPresentation::quickSelect(Target::newFiles, false); }, "checkmark.circle",
       {"이번에 넣은 파일 선택", "Select Files Just Added"}},
      {[] { return ShelfChromeButtonPresentation::quickSelect(Target::allFiles, true); }, "checkmark.circle",
       {"파일 선택 해제", "Deselect Files"}},
      {[] { return ShelfChromeButtonPresentation::quickSelect(Target::newFiles, true); }, "checkmark.circle",
       {"파일 선택 해제", "Deselect Files"}},
  };
  // With true as second argument, both targets share the same deselect text; the target matters
  // only with false. The symbol is the same in all four quick-select rows, so the description
  // alone tells them apart.
  for (const auto& c : cases) {
    // The description is part of the value being compared, so the button is made afresh for each
    // language.
    const auto [korean, english] = inBothLanguages(c.make);
    EXPECT_EQ(korean, (ShelfChromeButtonPresentation{c.symbol, c.description.first}));
    EXPECT_EQ(english, (ShelfChromeButtonPresentation{c.symbol, c.description.second}));
  }
}

TEST(ShelfClearConfirmationPresentationTest, ClearAndCloseInBothLanguages) {
  const auto [korean, english] = inBothLanguages(ShelfClearConfirmationPresentation::clearAndClose);
  // The braces fill the fields by position, so reordering the fields of the struct would shift
  // these values. The escape and carriage return characters follow the cancel and the confirm
  // label and are the same in both languages. The outer parentheses keep the macro from splitting
  // its arguments at the commas.
  EXPECT_EQ(korean, (ShelfClearConfirmationPresentation{
                        "선반을 비우고 닫겠습니까?",
                        "Trovane 선반에서만 항목이 제거됩니다. 원본 파일은 변경되지 않습니다.",
                        "취소",
                        "\x1b",
                        "비우고 닫기",
                        "\r",
                        true,
                    }));
  EXPECT_EQ(english, (ShelfClearConfirmationPresentation{
                         "Clear and close the shelf?",
                         "Items are removed from the Trovane shelf only. The original files are not changed.",
                         "Cancel",
                         "\x1b",
                         "Clear and Close",
                         "\r",
                         true,
                     }));
}

// The skipped count decides whether there is a message: 0 or -2 gives none, whatever was restored.
// With nothing restored, one skipped entry gets a singular text, and 3 get one that names the
// total. Other restored counts, -1 included, get the partial wording, so 2 restored and 1 skipped
// reads "Could not restore 1 of the items".
TEST(ShelfUndoRestorePresentationTest, SaysHowManyEntriesCouldNotComeBack) {
  const std::optional<Strings> none;
  const struct {
    int restored;
    int skipped;
    std::optional<Strings> message;
  } cases[] = {
      {2, 1, Strings{"1개는 원본이 없어 되돌리지 못했습니다.", "Could not restore 1 of the items because their originals are gone."}},
      {-1, 4, Strings{"4개는 원본이 없어 되돌리지 못했습니다.", "Could not restore 4 of the items because their originals are gone."}},
      {0, 1, Strings{"원본이 이미 없어서 되돌리지 못했습니다.", "Could not restore the item because its original is already gone."}},
      {0, 3, Strings{"3개 모두 원본이 이미 없어서 되돌리지 못했습니다.", "Could not restore any of the 3 items because their originals are already gone."}},
      {5, 0, none},
      {0, 0, none},
      {3, -2, none},
  };
  for (const auto& c : cases) {
    // The callable returns an optional text, so the expected texts go through optionalBoth to get
    // the same shape.
    EXPECT_EQ(inBothLanguages([&] { return ShelfUndoRestorePresentation::message(c.restored, c.skipped); }),
              optionalBoth(c.message))
        << c.restored << "/" << c.skipped;
  }
}

// Builds shelves out of hand-made pasteboard snapshots and checks when the hint appears. A single
// scrap that would lose content is enough, even next to files and plain text.
TEST(ShelfRestartLossHintPresentationTest, WarnsOnlyAboutScrapsThatWouldLoseContent) {
  using Representation = PasteboardSnapshot::Representation;
  const auto text = [](std::string_view type, std::string value) {
    return Representation{std::string(type), PasteboardValue::string(SharedString(std::move(value)))};
  };
  const auto bytes = [](std::string_view type) {
    // The explicit length takes exactly four bytes. They are no complete image, so the expected
    // hint cannot depend on decoding one.
    return Representation{std::string(type), PasteboardValue::data(SharedString(std::string("\x89PNG", 4)))};
  };
  // The outer list holds the items of a snapshot and the inner list the representations of one
  // item. The difference matters below: a file with a preview is one item, text beside an image is
  // two.
  const auto snapshot = [](std::vector<std::vector<Representation>> items) {
    std::vector<PasteboardSnapshot::Item> made;
    for (auto& representations : items) made.push_back(PasteboardSnapshot::Item{std::move(representations)});
    return PasteboardSnapshot(std::move(made));
  };
  // The image bytes belong to the same item as a file URL, and the expected result is no hint.
  // Compare the image cases below, where no file URL accompanies the bytes.
  const auto file = snapshot({{text(PasteboardType::fileURL, "file:///tmp/a.png"), bytes(PasteboardType::png)}});
  const auto plainText = snapshot({{text(PasteboardType::string, "abc"), text(PasteboardType::html, "<b>abc</b>")}});
  const auto image = snapshot({{bytes(PasteboardType::png)}});
  const auto textWithImage = snapshot({{text(PasteboardType::string, "abc")}, {bytes(PasteboardType::tiff)}});
  // Text normally survives, but 1,000,001 characters are already too many, so size matters as well
  // as type.
  const auto oversized = snapshot({{text(PasteboardType::string, std::string(1'000'001, 'x'))}});
  const struct {
    const char* name;
    std::vector<PasteboardSnapshot> shelf;
    bool hint;
  } cases[] = {
      {"empty shelf", {}, false},
      {"files only", {file, file}, false},
      {"an empty snapshot", {PasteboardSnapshot()}, false},
      {"text kept whole", {plainText}, false},
      {"an image scrap", {image}, true},
      {"text beside an image", {textWithImage}, true},
      {"text too large to keep", {oversized}, true},
      {"files, text and an image", {file, plainText, image}, true},
  };
  // Called without a shelf, message gives the bare text; called with one, it gives that text or
  // nullopt. The English text from here serves as the expected value in the loop.
  const auto [korean, english] = inBothLanguages([] { return ShelfRestartLossHintPresentation::message(); });
  EXPECT_EQ(korean, "이미지 등 일부 스크랩 내용은 재시작하면 사라집니다");
  EXPECT_EQ(english, "Some scrap contents, such as images, will be lost when Trovane restarts");
  for (const auto& c : cases) {
    // The hint is rendered in the current language, so the override has to match the English text
    // it is compared with.
    const AppLocalization::OverrideLanguage language(AppLanguage::english);
    EXPECT_EQ(ShelfRestartLossHintPresentation::message(c.shelf), c.hint ? std::optional(english) : std::nullopt)
        << c.name;
  }
}

// A hand-off shows the last part of its destination path as detail and offers the destination for
// opening; without a destination it stays enabled but has neither. A failure shows its reason, is
// disabled, and offers no destination even when the record has one, as in the first photo.png row.
TEST(TransferHistoryRowPresentationTest, RowsForHandOffsAndFailures) {
  using Operation = TransferHistoryRecord::Operation;
  using Swatch = TransferHistoryRowPresentation::Swatch;
  const auto record = [](Operation operation, std::string name, std::optional<Url> destination,
                         std::optional<std::string> reason) {
    // The random id and the zero date do not matter here, as neither is among the fields compared
    // below.
    return TransferHistoryRecord{Uuid::random(), operation, std::move(name), {*Url::fileUrl("/tmp/a")},
                                 std::move(destination), std::move(reason), Date{0}};
  };
  const auto folder = Url::fileUrl("/home/me/받은 문서", true);
  // An empty folder would quietly turn the rows that use it into records without a destination, so
  // the test stops here instead.
  ASSERT_TRUE(folder);
  const std::optional<Strings> noDetail;
  const struct {
    TransferHistoryRecord record;
    Swatch swatch;
    Strings title;
    std::optional<Strings> detail;
    bool enabled;
    std::optional<Url> destination;
  } cases[] = {
      {record(Operation::handedOff, "report.pdf", folder, std::nullopt), Swatch::handedOff,
       {"전달: report.pdf", "Handed off: report.pdf"}, Strings{"→ 받은 문서", "→ 받은 문서"}, true, folder},
      // A folder URL ending in "/" still names the folder.
      {record(Operation::handedOff, "a", Url::parse("file:///srv/drop/"), std::nullopt), Swatch::handedOff,
       {"전달: a", "Handed off: a"}, Strings{"→ drop", "→ drop"}, true, Url::parse("file:///srv/drop/")},
      {record(Operation::handedOff, "노트.txt", std::nullopt, std::nullopt), Swatch::handedOff,
       {"전달: 노트.txt", "Handed off: 노트.txt"}, noDetail, true, std::nullopt},
      {record(Operation::failed, "photo.png", folder, std::string("원본을 찾을 수 없습니다")), Swatch::failure,
       {"실패: photo.png", "Failed: photo.png"}, Strings{"원본을 찾을 수 없습니다", "원본을 찾을 수 없습니다"}, false,
       std::nullopt},
      {record(Operation::failed, "photo.png", std::nullopt, std::nullopt), Swatch::failure,
       {"실패: photo.png", "Failed: photo.png"}, noDetail, false, std::nullopt},
      // A name that looks like a placeholder is shown as it is.
      {record(Operation::failed, "{0} {1}.txt", std::nullopt, std::nullopt), Swatch::failure,
       {"실패: {0} {1}.txt", "Failed: {0} {1}.txt"}, noDetail, false, std::nullopt},
  };
  for (const auto& c : cases) {
    // The row stores its title and detail as fields, so it has to be built once under each
    // language.
    const auto [korean, english] = inBothLanguages([&] { return TransferHistoryRowPresentation(c.record); });
    const auto [koreanDetail, englishDetail] = optionalBoth(c.detail);
    // Collecting the fields in a tuple allows one comparison per language, and the expected titles
    // can stay C strings, because tuples compare element by element across types. The tuple holds
    // copies, so it does not depend on the row staying alive.
    const auto fields = [](const TransferHistoryRowPresentation& row) {
      return std::tuple(row.swatch, row.title, row.detail, row.isEnabled, row.openableDestination);
    };
    // Reasons and folder names come from the record and stay as they are in both languages; only
    // the title prefix is translated.
    EXPECT_EQ(fields(korean), std::tuple(c.swatch, c.title.first, koreanDetail, c.enabled, c.destination));
    EXPECT_EQ(fields(english), std::tuple(c.swatch, c.title.second, englishDetail, c.enabled, c.destination));
  }
}

// The item switches directly between enabled and notRegistered. In the other two statuses it leads
// to the settings instead.
TEST(LaunchAtLoginMenuPresentationTest, ChoosesWhatTheItemDoesForEachStatus) {
  using Status = LaunchAtLoginMenuPresentation::Status;
  using Action = LaunchAtLoginMenuPresentation::ToggleAction;
  const std::pair<Status, Action> cases[] = {
      {Status::notRegistered, Action::enable},
      {Status::enabled, Action::disable},
      {Status::requiresApproval, Action::openSettings},
      {Status::notFound, Action::openSettings},
  };
  for (const auto& [status, action] : cases) EXPECT_EQ(LaunchAtLoginMenuPresentation{status}.toggleAction(), action);
}

TEST(PermissionOnboardingPolicyTest, ShowsTheOnboardingOnceThenStartsWithoutAsking) {
  using Policy = PermissionOnboardingPolicy;
  // The second flag is tried both ways to show that it does not affect the result: the first flag
  // alone chooses between onboarding and starting the monitor.
  for (const bool granted : {false, true}) {
    EXPECT_EQ((Policy{false, granted}.startupAction()), Policy::StartupAction(Policy::ShowOnboarding{}));
    // StartMonitor carries false even when the second flag is true.
    EXPECT_EQ((Policy{true, granted}.startupAction()), Policy::StartupAction(Policy::StartMonitor{false}));
  }
}

// The flags are ranked: permission first, then running, then summoned. A missing permission gives
// notAllowed even when the other two are true, and with permission but no running detection the
// answer is needsRelaunch whether or not the shelf was summoned. Only with the first two true does
// summoned choose between succeeded and ready.
TEST(ShakeReadinessTest, TheFirstRuleThatAppliesDecides) {
  const struct {
    bool permission, running, summoned;
    ShakeReadiness::Case expected;
  } cases[] = {
      {false, true, true, ShakeReadiness::notAllowed},   {false, false, false, ShakeReadiness::notAllowed},
      {true, false, true, ShakeReadiness::needsRelaunch}, {true, false, false, ShakeReadiness::needsRelaunch},
      {true, true, true, ShakeReadiness::succeeded},      {true, true, false, ShakeReadiness::ready},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShakeReadiness(c.permission, c.running, c.summoned), c.expected)
        << c.permission << c.running << c.summoned;
  }
}

// The two flags are not opposites: needsRelaunch has neither, since access is there but detection
// is not running. Texts are compared whole, so a change of wording in either language has to be
// made here too.
TEST(ShakeReadinessTest, CardTextsAndFlagsOfEveryCase) {
  const struct {
    // The table fills this field straight from the case names, which relies on the implicit
    // conversion from a case to ShakeReadiness.
    ShakeReadiness readiness;
    bool walkthrough;
    bool working;
    Strings title;
    Strings detail;
  } cases[] = {
      {ShakeReadiness::notAllowed, true, false,
       {"흔들기에는 마우스 입력 접근이 필요합니다", "Shaking needs access to mouse input"},
       {"흔들기 감지에는 전체 화면의 마우스 입력이 필요하며, XInput 또는 RECORD 확장이 있는 X11 세션이 이를 제공합니다. 흔들기를 쓰려면 그런 세션으로 로그인하십시오. 접근이 생기면 이 화면이 저절로 바뀝니다.",
        "Shake detection needs global mouse input, which an X11 session with the XInput or RECORD extension provides. Log in to such a session to use shaking. This screen changes by itself once the access is there."}},
      {ShakeReadiness::needsRelaunch, false, false,
       {"Trovane을 다시 열면 흔들기가 켜집니다", "Reopen Trovane to turn on shaking"},
       {"이 X11 세션이 마우스 입력을 주지만 이번 실행에서는 흔들기 감지를 시작하지 못했습니다. 다시 열면 이 안내가 같은 단계에서 이어집니다.",
        "This X11 session gives mouse input, but shake detection could not start in this run. When you reopen Trovane, this guide continues at the same step."}},
      {ShakeReadiness::ready, false, true, {"흔들기 준비 완료", "Shaking is ready"},
       {"흔들기 감지가 실행 중입니다. ‘직접 해보기’를 누른 뒤 파일 관리자에서 파일을 잡고 좌우로 흔들어 보십시오.",
        "Shake detection is running. Press ‘Try It Yourself’, then grab a file in your file manager and shake it from side to side."}},
      {ShakeReadiness::succeeded, false, true, {"흔들기 성공", "Shaking works"},
       {"실제 흔들기로 선반이 나타났습니다. 이제 파일을 잡고 흔들 때마다 선반이 열립니다.",
        "A real shake brought up the shelf. From now on, the shelf opens whenever you grab a file and shake it."}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.readiness.needsPermissionWalkthrough(), c.walkthrough);
    EXPECT_EQ(c.readiness.isWorking(), c.working);
    // One object serves both languages, because title and detail look up their text when called.
    expectBoth(inBothLanguages([&] { return c.readiness.title(); }), c.title);
    expectBoth(inBothLanguages([&] { return c.readiness.detail(); }), c.detail);
  }
}

}  // namespace
}  // namespace trovane
