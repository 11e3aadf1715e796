/*
 * Pins the exact values and text that dates, UUIDs, Base64 and URLs write, and which input they
 * refuse. Many tests walk a table of inputs with the expected result, and Base64 rows run both
 * ways, encoded and then decoded. Refused input shows as an empty result, never as an expected
 * exception. Each test stands alone and shares no state with the others.
 */
#include "foundation/Base64.h"
#include "foundation/Date.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace trovane {
namespace {

TEST(DateTest, CountsSecondsFromTheStartOf2001) {
  // The reference date lies 11323 days of 86400 seconds after the Unix epoch, which makes
  // 978307200.
  EXPECT_DOUBLE_EQ(Date::fromUnixSeconds(978307200.0).secondsSinceReferenceDate, 0.0);
  EXPECT_DOUBLE_EQ(Date::fromUnixSeconds(0).secondsSinceReferenceDate, -978307200.0);
  EXPECT_DOUBLE_EQ(Date{1.5}.unixSeconds(), 978307201.5);
  const Date now = Date::now();
  // Reads the machine's own clock, which must stand past 978307200 + 8.0e8 = 1778307200 Unix
  // seconds for this to hold.
  EXPECT_GT(now.secondsSinceReferenceDate, 8.0e8);  // after 2026
  EXPECT_LT(Date{1}, Date{2});
}

TEST(UuidTest, RandomIdentifiersAreVersionFourAndUpperCase) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const auto text = Uuid::random().uuidString();
    ASSERT_EQ(text.size(), 36u);
    // Index 14 opens the third group (8 + 1 + 4 + 1) and holds the version digit. Index 19 opens
    // the fourth and holds the variant, whose top two bits are 10, so only 8, 9, A or B can stand
    // there.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    for (const char c : text) EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(UuidTest, ParsesEitherCaseAndWritesUpperCase) {
  const auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), lower);
  // In order: empty, no hyphens, a digit short, a letter that is no hex digit, a digit too many,
  // and the right length of 36 with the first hyphen one place early.
  for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                          "G621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",
                          "E621E1F-8C36C-495A-93FC-0C247A3E6E5F"}) {
    EXPECT_FALSE(Uuid::parse(bad)) << bad;
  }
}

TEST(Base64Test, RoundTripsWithPadding) {
  // The last row gives its length because a plain literal would end at the zero byte. Its bits FF
  // FE 00 split into 63, 63, 56 and 0, which are the characters //4A.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64::encode(std::string_view(c.bytes)), c.text);
    const auto decoded = Base64::decode(c.text);
    ASSERT_TRUE(decoded) << c.text;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes);
  }
}

TEST(Base64Test, RefusesMalformedText) {
  // Padding must be complete and stand only at the very end; white space and the URL-safe
  // alphabet's hyphen are refused too.
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm 9", "Zg==Zg==", "=Zg=", "Z-9v", "A=B="}) {
    EXPECT_FALSE(Base64::decode(bad)) << bad;
  }
}

TEST(UrlTest, FileUrlsPercentEncodeThePath) {
  // A space, #, ? and % are escaped, since they would otherwise end the path or read as an escape;
  // + ( ) & = : @ may stand in a path as they are. The directory flag adds a closing slash.
  const struct {
    const char* path;
    bool directory;
    const char* text;
  } cases[] = {
      {"/tmp/a.txt", false, "file:///tmp/a.txt"},
      {"/tmp/with space/#1?.txt", false, "file:///tmp/with%20space/%231%3F.txt"},
      {"/tmp/100%", false, "file:///tmp/100%25"},
      {"/tmp/사진.png", false, "file:///tmp/%EC%82%AC%EC%A7%84.png"},
      {"/tmp/a+b(c)&d=e:f@g", false, "file:///tmp/a+b(c)&d=e:f@g"},
      {"/tmp/folder", true, "file:///tmp/folder/"},
      {"/", false, "file:///"},
  };
  for (const auto& c : cases) {
    const auto url = Url::fileUrl(c.path, c.directory);
    ASSERT_TRUE(url) << c.path;
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_TRUE(url->isLocalFileUrl());
    const std::string expectedPath = std::string(c.path).size() > 1 && std::string(c.path).back() == '/'
                                         ? std::string(c.path).substr(0, std::string(c.path).size() - 1)
                                         : c.path;
    EXPECT_EQ(url->path(), expectedPath);
  }
  EXPECT_FALSE(Url::fileUrl("relative/a.txt"));
  EXPECT_FALSE(Url::fileUrl(""));
}

TEST(UrlTest, ParsesAbsoluteUrlsOnly) {
  EXPECT_TRUE(Url::parse("https://example.com/a?b#c"));
  EXPECT_TRUE(Url::parse("mailto:someone@example.com"));
  // A scheme is required and must start with a letter; a space is refused in the scheme and in the
  // host alike.
  for (const char* bad : {"", "/tmp/a", "a b:c", "1http://x", ":x", "http://exa mple.com"}) EXPECT_FALSE(Url::parse(bad)) << bad;
}

TEST(UrlTest, LocalFileUrlsNeedAFileSchemeALocalHostAndAnAbsolutePath) {
  // Every row parses, so only isLocalFileUrl() tells them apart. Scheme and host compare without
  // regard to case, and a path with an encoded zero byte or a broken escape is not local.
  const struct {
    const char* text;
    bool local;
  } cases[] = {
      {"file:///tmp/a", true},         {"file://localhost/tmp/a", true}, {"FILE://LOCALHOST/tmp/a", true},
      {"file://server/tmp/a", false},  {"file:relative", false},         {"https://example.com/a", false},
      {"file://", false},              {"file:///tmp/%00x", false},      {"file:///tmp/%zz", false},
  };
  for (const auto& c : cases) {
    const auto url = Url::parse(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->isLocalFileUrl(), c.local) << c.text;
  }
}

TEST(UrlTest, PathComponentsAndStandardizing) {
  const auto url = *Url::parse("file:///a/b/../c/./d%20e.tar.gz");
  EXPECT_EQ(url.standardized().absoluteString(), "file:///a/c/d%20e.tar.gz");
  // Components come back decoded, while absoluteString() keeps the %20.
  EXPECT_EQ(url.lastPathComponent(), "d e.tar.gz");
  EXPECT_EQ(url.pathExtension(), "gz");
  EXPECT_EQ(Url::parse("file:///a/b/")->lastPathComponent(), "b");
  EXPECT_EQ(Url::parse("file:///")->lastPathComponent(), "/");
  EXPECT_EQ(Url::parse("file:///a/.hidden")->pathExtension(), "");
  EXPECT_EQ(Url::parse("file:///a/b/c")->deletingLastPathComponent().absoluteString(), "file:///a/b/");
  // A closing slash adds no component of its own, so b is what goes, not an empty name after it.
  EXPECT_EQ(Url::parse("file:///a/b/")->deletingLastPathComponent().absoluteString(), "file:///a/");
  // A .. that would climb above the root is dropped.
  EXPECT_EQ(Url::parse("file:///a/../../x")->standardized().absoluteString(), "file:///x");
  EXPECT_EQ(Url::parse("file:///a/b")->appendingPathComponent("c d").absoluteString(), "file:///a/b/c%20d");
  EXPECT_EQ(*Url::parse("https://user@host.example:8080/p")->host(), "host.example");
  EXPECT_FALSE(Url::parse("mailto:x@y")->host());
}

}  // namespace
}  // namespace trovane
