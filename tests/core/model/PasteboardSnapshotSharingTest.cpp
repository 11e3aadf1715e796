#include "core/model/AppLocalization.h"
#include "core/model/ClipboardHistory.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfScrapArchive.h"
#include "foundation/UriListBuffer.h"
#include "platform/Pasteboard.h"
#include "tests/core/model/PasteboardValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace trovane {
namespace {

using Item = PasteboardSnapshot::Item;
using Type = PasteboardType;
using snapshot_content::bytes;
using snapshot_content::item;
using snapshot_content::list;
using snapshot_content::text;

// A copied list of `count` files, one item per URI, as the clipboard reader makes it.
PasteboardSnapshot fileList(int count) {
  std::vector<Item> items;
  items.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    items.push_back(item({{Type::fileURL, text("file:///home/user/files/file" + std::to_string(i) + ".txt")}}));
  }
  return PasteboardSnapshot(std::move(items));
}

PasteboardSnapshot textSnapshot(std::string value) { return PasteboardSnapshot({item({{Type::string, text(value)}})}); }

TEST(PasteboardSnapshotSharingTest, ACopySharesTheItemsUntilOneOfThemIsChanged) {
  const PasteboardSnapshot original({item({{Type::string, text("one")}})});
  PasteboardSnapshot copy = original;  // NOLINT: the copy is the point
  EXPECT_TRUE(copy.items.sharesStorageWith(original.items));
  EXPECT_EQ(copy, original);

  copy.items.push_back(item({{Type::string, text("two")}}));
  EXPECT_FALSE(copy.items.sharesStorageWith(original.items));
  EXPECT_EQ(original.items.size(), 1u);
  EXPECT_EQ(copy.items.size(), 2u);
  EXPECT_NE(copy, original);

  // A change to items held by this snapshot alone keeps them, and the facts follow the change.
  EXPECT_EQ(copy.estimatedByteCount(), 6);
  copy.items.edit().front().representations.push_back({std::string(Type::fileURL), text("file:///tmp/a")});
  EXPECT_EQ(copy.estimatedByteCount(), 6 + 13);
  EXPECT_EQ(copy.fileURLCount(), 1u);
  EXPECT_TRUE(copy.containsType(Type::fileURL));
  EXPECT_FALSE(original.containsType(Type::fileURL));
  EXPECT_EQ(original.estimatedByteCount(), 3);
}

TEST(PasteboardSnapshotSharingTest, TheFactsAreThoseOfAWalkOverTheItems) {
  const struct {
    const char* name;
    std::vector<Item> items;
  } cases[] = {
      {"nothing", {}},
      {"a text", {item({{Type::string, text("hello")}})}},
      {"the same file twice, once in the legacy list",
       {item({{Type::fileURL, text("file:///tmp/a")}, {PasteboardSnapshot::filenamesType, list({"/tmp/a", "/tmp/b"})}}),
        item({{Type::url, text("file:///tmp/a")}})}},
      {"web addresses and a file",
       {item({{Type::url, text("https://example.com/")}}), item({{Type::url, text("file:///tmp/c d")}}),
        item({{Type::url, text("file://server/share/x")}})}},
      {"a legacy list of relative and absolute paths",
       {item({{PasteboardSnapshot::filenamesType, list({"relative", "/tmp/이름.txt", "/tmp/이름.txt"})}})}},
      {"images and bytes", {item({{Type::png, bytes("png")}, {Type::tiff, bytes("tiff")}, {Type::string, bytes("x")}})}},
      {"a file URL held as bytes", {item({{Type::fileURL, bytes("file:///tmp/a")}})}},
  };
  for (const auto& c : cases) {
    const PasteboardSnapshot snapshot(c.items);
    const auto urls = snapshot.fileURLs();
    EXPECT_EQ(snapshot.fileURLCount(), urls.size()) << c.name;
    EXPECT_EQ(snapshot.hasFileURLs(), !urls.empty()) << c.name;
    EXPECT_EQ(snapshot.firstFileURL(), urls.empty() ? std::nullopt : std::optional<Url>(urls.front())) << c.name;
    std::int64_t byteCount = 0;
    for (const auto& each : c.items) {
      for (const auto& representation : each.representations) byteCount += static_cast<std::int64_t>(representation.value.byteCount());
    }
    EXPECT_EQ(snapshot.estimatedByteCount(), byteCount) << c.name;
    for (const auto type : PasteboardSnapshot::readableTypes) {
      bool present = false;
      for (const auto& each : c.items) {
        for (const auto& representation : each.representations) present = present || representation.type == type;
      }
      EXPECT_EQ(snapshot.containsType(type), present) << c.name << ": " << type;
    }
  }
}

TEST(PasteboardSnapshotSharingTest, EqualityComparesContentsWhereverTheyAreHeld) {
  const std::vector<Item> items{item({{Type::string, text("a")}}), item({{Type::fileURL, text("file:///tmp/a")}})};
  const PasteboardSnapshot one(items);
  const PasteboardSnapshot other(items);
  EXPECT_FALSE(one.items.sharesStorageWith(other.items));
  EXPECT_EQ(one, other);
  one.summarize();
  EXPECT_EQ(one, other);
  other.summarize();
  EXPECT_EQ(one, other);
  EXPECT_NE(one, PasteboardSnapshot({items[0], item({{Type::fileURL, text("file:///tmp/b")}})}));
  EXPECT_NE(one, PasteboardSnapshot({items[0]}));
  EXPECT_NE(one, PasteboardSnapshot({items[0], item({{Type::fileURL, text("file:///tmp/ab")}})}));
  EXPECT_EQ(PasteboardSnapshot(), PasteboardSnapshot(std::vector<Item>{}));
}

// What the program asks of a capture after it is read (its log line, its chip, its history
// place, whether it is archived) walks the items no further once the reader has summarized it.
TEST(PasteboardSnapshotSharingTest, ALongFileListIsWalkedOnceWhereItIsRead) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  ClipboardHistory history;
  history.record(textSnapshot("earlier"));
  const PasteboardSnapshot captured = fileList(20'000);
  const auto before = PasteboardSnapshot::summaryPassCount();
  captured.summarize();
  captured.summarize();
  const auto summarized = PasteboardSnapshot::summaryPassCount();
  EXPECT_EQ(summarized, before + 1);

  history.record(captured);
  const PasteboardSnapshot& held = history.items().front().snapshot;
  EXPECT_TRUE(held.items.sharesStorageWith(captured.items));
  EXPECT_EQ(held.displayTitle(), "20000개 항목");
  EXPECT_EQ(held.clipboardChipTitle(12), "20000개 항목");
  EXPECT_EQ(held.scrapTextPreview(1, 90), std::nullopt);
  EXPECT_EQ(held.firstString(Type::string), std::nullopt);
  EXPECT_EQ(held.firstString(Type::url), std::nullopt);
  EXPECT_FALSE(held.needsRestartLossHint());
  EXPECT_FALSE(ShelfScrapArchive::archiving(held));
  EXPECT_EQ(held.droppingRedundantImageData(), captured);
  EXPECT_TRUE(held.droppingRedundantImageData().items.sharesStorageWith(captured.items));
  const std::vector<ClipboardHistory::Item> shown = history.items();
  EXPECT_EQ(shown, history.items());
  // The same content copied again moves to the front.
  history.record(captured);
  EXPECT_EQ(history.items().size(), 2u);
  EXPECT_EQ(PasteboardSnapshot::summaryPassCount(), summarized);
}

// A long list of URIs held as one buffer reads back as the items it was made of.
TEST(PasteboardSnapshotSharingTest, ALongUriListHeldAsOneBufferReadsBackTheSame) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  const int count = static_cast<int>(PasteboardSnapshot::backgroundReleaseItemCount) + 5;
  std::vector<Item> items;
  for (int i = 0; i < count; ++i) {
    const std::string name = "file" + std::to_string(i % 7 == 3 ? i - 1 : i);  // some files twice
    if (i % 5 == 2) {
      items.push_back(item({{Type::url, text("https://example.com/" + name)}}));
    } else {
      items.push_back(item({{i % 5 == 4 ? Type::url : Type::fileURL, text("file:///tmp/한 " + name)}}));
    }
  }
  const PasteboardSnapshot walked(items);
  PasteboardSnapshot held(items);
  held.compactLongUriList();
  EXPECT_FALSE(held.items.sharesStorageWith(walked.items));

  walked.summarize();
  const auto passes = PasteboardSnapshot::summaryPassCount();
  EXPECT_EQ(held.items.size(), walked.items.size());
  EXPECT_EQ(held.fileURLCount(), walked.fileURLCount());
  EXPECT_EQ(held.firstFileURL(), walked.firstFileURL());
  EXPECT_EQ(held.estimatedByteCount(), walked.estimatedByteCount());
  EXPECT_EQ(held.displayTitle(), walked.displayTitle());
  EXPECT_EQ(held.firstString(Type::url), SharedString("https://example.com/file2"));
  EXPECT_EQ(held.firstString(Type::fileURL), walked.firstString(Type::fileURL));
  EXPECT_EQ(held.firstString(Type::string), std::nullopt);
  EXPECT_EQ(held.firstData(Type::url), std::nullopt);
  EXPECT_EQ(PasteboardSnapshot::summaryPassCount(), passes) << "worked out when it was made compact";

  // Compared as held, with a list held the same way, and with items.
  PasteboardSnapshot heldAgain(items);
  heldAgain.compactLongUriList();
  EXPECT_EQ(held, heldAgain);
  EXPECT_EQ(held, walked);
  EXPECT_EQ(walked, held);
  std::vector<Item> otherItems = items;
  otherItems.back() = item({{Type::fileURL, text("file:///tmp/other")}});
  PasteboardSnapshot other(otherItems);
  EXPECT_NE(held, other);
  other.compactLongUriList();
  EXPECT_NE(held, other);
  const auto& last = items.back().representations.front();
  otherItems.back() = item({{last.type == Type::url ? Type::fileURL : Type::url, text(std::string(*last.value.stringValue()))}});
  EXPECT_NE(held, PasteboardSnapshot(otherItems)) << "the same text under the other type";

  EXPECT_EQ(held.items.copy(), items);
  // Walked, the items are the ones it was made of; the file URLs too.
  EXPECT_EQ(held.items.list(), items);
  EXPECT_EQ(held.fileURLs(), walked.fileURLs());

  // A change gives it items of its own again.
  held.items.push_back(item({{Type::string, text("more")}}));
  EXPECT_EQ(held.items.size(), items.size() + 1);
  EXPECT_TRUE(held.containsType(Type::string));
  EXPECT_EQ(heldAgain.items.size(), items.size());
}

// A pasteboard whose items are URIs it holds as one buffer, as the clipboard reader holds a copied
// file list; it offers the buffer only when asked to, so the same items can be read item by item.
class UriListPasteboard final : public Pasteboard {
 public:
  UriListPasteboard(std::shared_ptr<const UriListBuffer> uris, bool offersBuffer)
      : uris_(std::move(uris)), offersBuffer_(offersBuffer) {}

  std::string name() const override { return "uri list"; }
  std::int64_t changeCount() const override { return 1; }
  std::size_t itemCount() const override { return uris_->count(); }
  std::vector<std::string> types(std::size_t item) const override {
    if (item >= uris_->count()) return {};
    return {std::string(uris_->isFileUrl(item) ? Type::fileURL : Type::url)};
  }
  std::optional<PasteboardValue> propertyList(std::size_t item, std::string_view type) const override {
    const auto held = types(item);
    if (held.empty() || held.front() != type) return std::nullopt;
    return PasteboardValue::string(SharedString(uris_->uri(item)));
  }
  std::optional<SharedString> string(std::size_t item, std::string_view type) const override {
    const auto value = propertyList(item, type);
    if (!value) return std::nullopt;
    return *value->stringValue();
  }
  std::optional<SharedString> data(std::size_t item, std::string_view type) const override { return string(item, type); }
  std::shared_ptr<const UriListBuffer> uriItems() const override { return offersBuffer_ ? uris_ : nullptr; }
  std::int64_t clearContents() override { return 2; }
  bool writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>&) override { return false; }

  using Pasteboard::types;

 private:
  std::shared_ptr<const UriListBuffer> uris_;
  bool offersBuffer_;
};

// A long list a pasteboard holds as one buffer is taken as that buffer, never made into items, and
// reads as the same list read item by item: file URLs that name no local path (another host, an
// escaped NUL) are no files, and links are no files either.
TEST(PasteboardSnapshotSharingTest, ALongUriListAPasteboardHoldsAsOneBufferIsTakenAsItIs) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  const int count = static_cast<int>(PasteboardSnapshot::backgroundReleaseItemCount) + 5;
  auto uris = std::make_shared<UriListBuffer>();
  uris->append("https://example.com/first", false);
  uris->append("file://elsewhere/tmp/remote", true);
  uris->append("file:///tmp/nul%00name", true);
  uris->append("file:///tmp/%ED%95%9C", true);
  for (int i = 0; i < count; ++i) {
    if (i % 9 == 4) {
      uris->append("https://example.com/" + std::to_string(i), false);
    } else {
      uris->append("file:///tmp/file" + std::to_string(i), true);
    }
  }
  const UriListPasteboard offering(uris, true);
  const UriListPasteboard itemByItem(uris, false);
  const auto walks = PasteboardSnapshot::heldListWalkCount();
  const auto passes = PasteboardSnapshot::summaryPassCount();
  const PasteboardSnapshot held(offering, std::int64_t{1} << 40);
  EXPECT_EQ(PasteboardSnapshot::summaryPassCount(), passes + 1) << "worked out once, as it was taken";
  const PasteboardSnapshot walked(itemByItem, std::int64_t{1} << 40);
  walked.summarize();
  const auto heldPasses = PasteboardSnapshot::summaryPassCount();

  EXPECT_EQ(offering.types(), itemByItem.types());
  EXPECT_EQ(offering.types(), (std::vector<std::string>{std::string(Type::url), std::string(Type::fileURL)}));
  EXPECT_TRUE(held.forEachHeldUri([](std::string_view, std::string_view) {}));
  EXPECT_EQ(held.items.size(), uris->count());
  EXPECT_EQ(held.fileURLCount(), walked.fileURLCount());
  EXPECT_EQ(held.fileURLCount(), uris->fileUrlCount() - 2);
  EXPECT_EQ(held.firstFileURL(), walked.firstFileURL());
  EXPECT_EQ(held.firstFileURL()->absoluteString(), "file:///tmp/%ED%95%9C");
  EXPECT_EQ(held.estimatedByteCount(), walked.estimatedByteCount());
  EXPECT_EQ(held.displayTitle(), walked.displayTitle());
  EXPECT_TRUE(held.containsType(Type::url));
  EXPECT_EQ(held.firstString(Type::url), SharedString("https://example.com/first"));
  EXPECT_EQ(PasteboardSnapshot::summaryPassCount(), heldPasses);
  EXPECT_EQ(PasteboardSnapshot::heldListWalkCount(), walks) << "its items were never made";
  EXPECT_EQ(held, walked);

  // Over the budget, nothing is taken.
  const PasteboardSnapshot overBudget(offering, static_cast<std::int64_t>(uris->textBytes()) - 1);
  EXPECT_TRUE(overBudget.didExceedByteBudget);
  EXPECT_FALSE(overBudget.isReadable());
  // Items of the URL types left out are left out of the buffer as well.
  const PasteboardSnapshot withoutFiles(offering, std::vector<std::string>{std::string(Type::fileURL)});
  EXPECT_EQ(withoutFiles.fileURLCount(), 0u);
  EXPECT_EQ(withoutFiles.items.size(), static_cast<std::size_t>(std::count_if(
                                           walked.items.begin(), walked.items.end(),
                                           [](const Item& item) { return item.representations.front().type == Type::url; })));
}

TEST(PasteboardSnapshotSharingTest, OnlyALongListOfOneUriPerItemIsHeldAsOneBuffer) {
  const int count = static_cast<int>(PasteboardSnapshot::backgroundReleaseItemCount);
  const auto longListWith = [&](const Item& odd) {
    std::vector<Item> items;
    for (int i = 0; i + 1 < count; ++i) items.push_back(item({{Type::fileURL, text("file:///tmp/" + std::to_string(i))}}));
    items.push_back(odd);
    return PasteboardSnapshot(std::move(items));
  };
  const struct {
    const char* name;
    PasteboardSnapshot snapshot;
  } cases[] = {
      {"a short list", fileList(count - 1)},
      {"an item of two representations",
       longListWith(item({{Type::fileURL, text("file:///tmp/x")}, {Type::string, text("x")}}))},
      {"an item of another type", longListWith(item({{Type::string, text("x")}}))},
      {"a URI held as bytes", longListWith(item({{Type::fileURL, bytes("file:///tmp/x")}}))},
  };
  for (const auto& c : cases) {
    PasteboardSnapshot snapshot = c.snapshot;
    snapshot.compactLongUriList();
    EXPECT_TRUE(snapshot.items.sharesStorageWith(c.snapshot.items)) << c.name;
  }
  PasteboardSnapshot longList = longListWith(item({{Type::url, text("https://example.com/")}}));
  const PasteboardSnapshot before = longList;
  longList.compactLongUriList();
  EXPECT_FALSE(longList.items.sharesStorageWith(before.items));
  EXPECT_EQ(longList, before);
}

// The last holder of a long list hands it to a thread of its own to free; a short one is freed
// where it is let go. Lists that other tests let go may still be being freed in the background, so
// only releases of this test's own length, which no other test uses, are recorded.
constexpr std::size_t ownListLength = PasteboardSnapshot::backgroundReleaseItemCount + 23;
std::mutex releaseMutex;
std::condition_variable releaseSignal;
std::vector<std::thread::id> releasingThreads;

void recordRelease(std::size_t freedItems) {
  if (freedItems != ownListLength) return;
  std::lock_guard lock(releaseMutex);
  releasingThreads.push_back(std::this_thread::get_id());
  releaseSignal.notify_all();
}

TEST(PasteboardSnapshotSharingTest, TheLastHolderOfALongListDoesNotFreeItItself) {
  PasteboardSnapshot::setAfterLargeRelease(&recordRelease);
  {
    const PasteboardSnapshot shortList = fileList(10);
    const PasteboardSnapshot copy = shortList;  // NOLINT: the copy is the point
  }
  {
    PasteboardSnapshot longList = fileList(static_cast<int>(ownListLength));
    const PasteboardSnapshot copy = longList;  // NOLINT: the copy is the point
    longList = PasteboardSnapshot();
    std::lock_guard lock(releaseMutex);
    EXPECT_TRUE(releasingThreads.empty()) << "a copy still holds the list";
  }
  std::unique_lock lock(releaseMutex);
  EXPECT_TRUE(releaseSignal.wait_for(lock, std::chrono::seconds(30), [] { return !releasingThreads.empty(); }));
  EXPECT_EQ(releasingThreads.size(), 1u);
  for (const auto& thread : releasingThreads) EXPECT_NE(thread, std::this_thread::get_id());
  lock.unlock();
  PasteboardSnapshot::setAfterLargeRelease(nullptr);
}

}  // namespace
}  // namespace trovane
