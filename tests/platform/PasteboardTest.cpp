/*
 * Runs the pasteboard contract against the in-memory pasteboard and then tests its own promises.
 * These are how it is named, which value it keeps when a writer repeats a type, and that reading
 * shares the written storage.
 */
#include "tests/platform/PasteboardContract.h"

#include "foundation/Uuid.h"
#include "platform/memory/MemoryPasteboard.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

struct MemoryPasteboardFactory {
  static std::unique_ptr<Pasteboard> make() { return std::make_unique<MemoryPasteboard>("trovane-contract"); }
  // Makes the contract compare all items of the snapshot and not just the first.
  static constexpr bool keepsEveryItem = true;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, PasteboardContract, MemoryPasteboardFactory);

TEST(MemoryPasteboardTest, IsNamedAsAskedOrUniquely) {
  EXPECT_EQ(MemoryPasteboard("trovane-demo-1").name(), "trovane-demo-1");
  const auto first = MemoryPasteboard::withUniqueName();
  const auto second = MemoryPasteboard::withUniqueName();
  EXPECT_NE(first.name(), second.name());
  // A generated name must also be a well-formed UUID, not merely different from the last one.
  EXPECT_TRUE(Uuid::parse(first.name()));
}

TEST(MemoryPasteboardTest, KeepsTheFirstValueOfATypeOfferedTwiceAndSkipsTypesWithoutValue) {
  MemoryPasteboard pasteboard("trovane-test");
  pasteboard.clearContents();
  // The write succeeds although HTML has no value, because the same writer still offers text. In
  // the contract, a writer that gives no value at all has the whole write refused.
  ASSERT_TRUE(pasteboard.writeObjects({std::make_shared<const contract::FixedWriter>(
      std::vector<std::pair<std::string, std::optional<PasteboardValue>>>{
          {"public.html", std::nullopt},
          {"public.utf8-plain-text", PasteboardValue::string("first")},
          {"public.utf8-plain-text", PasteboardValue::string("second")},
      })}));
  EXPECT_EQ(pasteboard.types(0), std::vector<std::string>{"public.utf8-plain-text"});
  EXPECT_EQ(pasteboard.string(0, "public.utf8-plain-text"), SharedString("first"));
}

TEST(MemoryPasteboardTest, HandsOutTheWrittenValueWithoutCopyingIt) {
  MemoryPasteboard pasteboard("trovane-test");
  // One MiB; the test keeps its own handle on the storage to compare with what is read back.
  const SharedString payload(std::string(1 << 20, 'x'));
  pasteboard.clearContents();
  ASSERT_TRUE(pasteboard.writeObjects({std::make_shared<const contract::FixedWriter>(
      std::vector<std::pair<std::string, std::optional<PasteboardValue>>>{{"public.png", PasteboardValue::data(payload)}})}));
  const auto read = pasteboard.data(0, "public.png");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->sharesStorageWith(payload));
}

}  // namespace
}  // namespace trovane
