/*
 * Checks how a colour tag gets the name stored on a file, and how that name is toggled in a file's
 * tag list. The name comes from the favourites when they hold a usable entry for the colour, else
 * from the first preferred system language. That language source is shared by the process, so
 * tests that depend on it hold a guard object for their scope. The writer tests use real extended
 * attributes for a full write and read cycle, and a fake to raise chosen errors.
 */
#include "core/model/AppLocalization.h"
#include "core/model/FinderColorTag.h"
#include "core/model/FinderTagWriter.h"
#include "platform/fake/FakeFileTags.h"
#include "platform/fake/FakePreferredLanguages.h"
#include "platform/posix/XattrFileTags.h"
#include "tests/support/SystemErrors.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>

namespace trovane {
namespace {

using Names = std::vector<std::string>;

// Runs with the given system languages, restoring the process locale afterwards.
class WithSystemLanguages {
 public:
  explicit WithSystemLanguages(Names languages) : languages_(std::move(languages)) {
    // The address of a member is handed over here, so the guard must outlive the lookups made
    // under it. The destructor resets the source before `languages_` itself is destroyed.
    AppLocalization::setPreferredLanguagesSource(&languages_);
  }
  ~WithSystemLanguages() { AppLocalization::setPreferredLanguagesSource(nullptr); }

 private:
  FakePreferredLanguages languages_;
};

TEST(FinderColorTagTest, CasesAndRawValues) {
  const auto cases = allCases<FinderColorTag>();
  EXPECT_EQ(cases.front(), FinderColorTag::red);
  EXPECT_EQ(cases.back(), FinderColorTag::gray);
  EXPECT_EQ(fromRawValue<FinderColorTag>("purple"), FinderColorTag::purple);
  // Raw values match by exact spelling, so neither a capital letter nor the variant `grey` is
  // accepted.
  EXPECT_EQ(fromRawValue<FinderColorTag>("Purple"), std::nullopt);
  EXPECT_EQ(fromRawValue<FinderColorTag>("grey"), std::nullopt);

  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  EXPECT_EQ(displayName(FinderColorTag::orange), "주황");
  // Overrides nest: the English one takes effect while the Korean one is still alive.
  const AppLocalization::OverrideLanguage english(AppLanguage::english);
  Names titles;
  for (const auto tag : cases) titles.push_back(displayName(tag));
  EXPECT_EQ(titles, (Names{"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"}));
}

TEST(FinderColorTagTest, TagNameFromFavouritesThenLanguage) {
  // Red reads slot 1 and gives `Urgent`; gray reads slot 7.
  const Names favourites = {"", "Urgent", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"};
  const struct {
    FinderColorTag tag;
    // The first entry decides, so `en-US, ko` gives `Blue`. Letter case is ignored, and an empty
    // list or German ends in the English name.
    Names languages;
    // Entries are trimmed, so slot 4 gives green the name `Moss`. A blank entry, as for red, or a
    // list too short, as for orange, falls through to the language.
    std::optional<Names> favourites;
    const char* name;
  } cases[] = {
      {FinderColorTag::red, {"en"}, favourites, "Urgent"},
      {FinderColorTag::gray, {"ko"}, favourites, "Gray"},
      {FinderColorTag::red, {"ko-KR"}, Names{"", " "}, "빨강"},
      {FinderColorTag::orange, {"ko-KR"}, Names{"", " "}, "주황"},
      {FinderColorTag::green, {"en"}, Names{"", "", "", "", "\n  Moss \t"}, "Moss"},
      {FinderColorTag::blue, {"ko-KR"}, std::nullopt, "파랑"},
      {FinderColorTag::blue, {"KO"}, std::nullopt, "파랑"},
      {FinderColorTag::blue, {"en-US", "ko"}, std::nullopt, "Blue"},
      {FinderColorTag::blue, {}, std::nullopt, "Blue"},
      {FinderColorTag::gray, {"de"}, Names{}, "Gray"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tagName(c.tag, c.languages, c.favourites), c.name) << c.name;
  }

  // The name for files follows the system's first preferred language, not the interface one.
  const AppLocalization::OverrideLanguage english(AppLanguage::english);
  {
    const WithSystemLanguages languages({"ko-KR", "en-US"});
    EXPECT_EQ(tagName(FinderColorTag::yellow), "노랑");
  }
  {
    const WithSystemLanguages languages({});
    EXPECT_EQ(tagName(FinderColorTag::yellow), "Yellow");
  }
}

TEST(FinderColorTagTest, TogglingAndPresenceOnAll) {
  const WithSystemLanguages languages({"en"});
  const struct {
    Names before;
    // Removing takes out both copies of `Red` at once. Names compare exactly, so `red` does not
    // count as present and `Red` is appended after it.
    Names after;
  } toggles[] = {
      {{"Work", "Red", "Red"}, {"Work"}},
      {{"Work"}, {"Work", "Red"}},
      {{"red"}, {"red", "Red"}},
      {{}, {"Red"}},
  };
  for (const auto& t : toggles) EXPECT_EQ(toggling(FinderColorTag::red, t.before), t.after);

  // An empty selection counts as not present, although a plain all-of check over nothing would be
  // true.
  EXPECT_FALSE(isPresentOnAll(FinderColorTag::red, {}));
  EXPECT_TRUE(isPresentOnAll(FinderColorTag::red, {{"Red"}, {"Red", "Blue"}}));
  EXPECT_FALSE(isPresentOnAll(FinderColorTag::red, {{"Red"}, {}}));
  EXPECT_FALSE(isPresentOnAll(FinderColorTag::blue, {{"Red"}, {"Red", "Blue"}}));
}

TEST(FinderTagWriterTest, TogglesTagsOnARealFile) {
  const testing::TemporaryFolder folder;
  const Url url = *Url::fileUrl(folder.write("photo.png"));
  // ENOTSUP alone skips the test; after another failure it goes on and the expectations below show
  // the problem.
  if (::setxattr(url.path().c_str(), "user.trovane-probe", "1", 1, 0) != 0 && errno == ENOTSUP) {
    GTEST_SKIP() << "the temporary folder's filesystem stores no user extended attributes";
  }
  const WithSystemLanguages languages({"ko-KR"});
  const XattrFileTags tags;
  EXPECT_TRUE(FinderTagWriter::currentTagNames(url, tags).empty());
  FinderTagWriter::setTagNames({"작업"}, url, tags);
  EXPECT_EQ(FinderTagWriter::toggle(FinderColorTag::green, url, tags), (Names{"작업", "초록"}));
  EXPECT_EQ(FinderTagWriter::currentTagNames(url, tags), (Names{"작업", "초록"}));
  EXPECT_EQ(FinderTagWriter::toggle(FinderColorTag::green, url, tags), (Names{"작업"}));
  FinderTagWriter::setTagNames({}, url, tags);
  EXPECT_TRUE(FinderTagWriter::currentTagNames(url, tags).empty());
}

TEST(FinderTagWriterTest, PassesFailuresOn) {
  FakeFileTags tags;
  tags.addFile("/w/a.txt");
  const Url url = *Url::fileUrl("/w/a.txt");
  const Url remote = *Url::parse("https://example.com/w/a.txt");
  // The web URL has the same path as the file held by the fake, so the refusal must come from the
  // kind of URL.
  EXPECT_EQ(testing::errnoThrownBy([&] { FinderTagWriter::currentTagNames(remote, tags); }), EINVAL);
  EXPECT_EQ(testing::errnoThrownBy([&] { FinderTagWriter::setTagNames({"Red"}, remote, tags); }), EINVAL);
  EXPECT_EQ(testing::errnoThrownBy([&] { FinderTagWriter::currentTagNames(*Url::fileUrl("/w/missing"), tags); }), ENOENT);
  tags.failWrites(EROFS);
  EXPECT_EQ(testing::errnoThrownBy([&] { FinderTagWriter::toggle(FinderColorTag::red, url, tags); }), EROFS);
  // After the failed toggle the file still has no tags.
  EXPECT_TRUE(FinderTagWriter::currentTagNames(url, tags).empty());
}

}  // namespace
}  // namespace trovane
