/*
 * Checks the buffer that stores URIs with a file flag, and the builder that fills one without
 * duplicates. The builder's results are compared with a plain vector and set kept alongside, and
 * take() hands over the list and leaves the builder empty.
 */
#include "foundation/UniqueUriListBuilder.h"
#include "foundation/UriListBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace trovane {
namespace {

TEST(UriListBufferTest, ReadsBackEachUriAndWhetherItIsAFile) {
  UriListBuffer list;
  EXPECT_TRUE(list.empty());
  list.append("file:///tmp/a", true);
  list.append("", false);
  list.append("https://example.com/", false);
  ASSERT_EQ(list.count(), 3u);
  EXPECT_EQ(list.uri(0), "file:///tmp/a");
  // An empty URI keeps its own entry though it adds no text.
  EXPECT_EQ(list.uri(1), "");
  EXPECT_EQ(list.uri(2), "https://example.com/");
  EXPECT_TRUE(list.isFileUrl(0));
  EXPECT_FALSE(list.isFileUrl(2));
  EXPECT_EQ(list.fileUrlCount(), 1u);
  // The texts count without separators: 13 + 0 + 20 = 33 bytes.
  EXPECT_EQ(list.textBytes(), std::string("file:///tmp/ahttps://example.com/").size());
}

// Each URI once, in the order first added, whether the list is short, long enough to fill the
// table many times over, or added to after a first part was reserved for.
TEST(UniqueUriListBuilderTest, KeepsEachUriOnceInTheOrderFirstAdded) {
  const struct {
    const char* name;
    int count;
    int repeatEvery;
  } cases[] = {
      {"no URI", 0, 1},
      {"one URI", 1, 1},
      {"two the same", 2, 1},
      {"a long list without repeats", 50'000, 0},
      {"a long list with every third a repeat", 50'000, 3},
  };
  for (const auto& c : cases) {
    UniqueUriListBuilder builder;
    // Reserves for only half of the additions, so longer lists must grow past it.
    builder.reserve(static_cast<std::size_t>(c.count / 2), 0);
    std::vector<std::string> expected;
    std::unordered_set<std::string> seen;
    for (int i = 0; i < c.count; ++i) {
      // Zero means no repeats and must be tested first, or the remainder would divide by zero.
      const bool repeat = c.repeatEvery != 0 && i % c.repeatEvery == 0;
      // A repeat step is not always a duplicate: 21 gives 3, which is new because step 3 gave 0,
      // and 24 then gives 3 again. The set below therefore decides what is expected.
      const std::string uri = "file:///tmp/" + std::to_string(repeat ? i / 7 : i);
      builder.add(uri, i % 2 == 0);
      if (seen.insert(uri).second) expected.push_back(uri);
    }
    const auto list = builder.take();
    ASSERT_EQ(list->count(), expected.size()) << c.name;
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(list->uri(i), expected[i]) << c.name << " at " << i;
    EXPECT_TRUE(builder.take()->empty()) << c.name << ": the builder starts again";
  }
}

TEST(UniqueUriListBuilderTest, AUriKeepsTheKindItWasFirstAddedWith) {
  UniqueUriListBuilder builder;
  builder.add("file:///tmp/a", true);
  builder.add("https://example.com/", false);
  // The flag differs on purpose: the second addition must neither add an entry nor change the
  // first one's kind.
  builder.add("file:///tmp/a", false);
  const auto list = builder.take();
  ASSERT_EQ(list->count(), 2u);
  EXPECT_TRUE(list->isFileUrl(0));
  EXPECT_FALSE(list->isFileUrl(1));
  EXPECT_EQ(list->fileUrlCount(), 1u);
}

}  // namespace
}  // namespace trovane
