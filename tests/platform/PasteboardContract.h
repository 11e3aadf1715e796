/*
 * Checks how a pasteboard behaves when it is cleared, written and read back, as typed tests that
 * ask the factory for a pasteboard anew for each test. The tests clear first, pass a list of
 * writers to writeObjects, and then read by item index or through a PasteboardSnapshot.
 * FixedWriter and itemWriters supply the writers, and holdsInOrder compares what came back while
 * allowing for added representations. The factory's keepsEveryItem decides how much of a snapshot
 * with several items must survive.
 */
#pragma once

// The behaviour every Pasteboard implementation owes its callers. A test program instantiates the
// suite once per implementation with a factory type:
//
//   struct MyPasteboardFactory {
//     static std::unique_ptr<trovane::Pasteboard> make();
//     // Whether several written items stay separate items (a selection-based clipboard merges all
//     // but file URLs into one item, the first item winning each type).
//     static constexpr bool keepsEveryItem = true;
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, PasteboardContract, MyPasteboardFactory);
//
// Include this header in one source file per test program.

#include "core/model/FilePasteboardWriter.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "foundation/Url.h"
#include "platform/Pasteboard.h"
#include "platform/PasteboardType.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace trovane::contract {

// A writer that offers fixed values, some types possibly without a value.
class FixedWriter final : public PasteboardWriting {
 public:
  explicit FixedWriter(std::vector<std::pair<std::string, std::optional<PasteboardValue>>> values) : values_(std::move(values)) {}

  // Lists a type even when it has no value, so a pasteboard finds the gap only when it asks for
  // the value.
  std::vector<std::string> writableTypes(const Pasteboard&) const override {
    std::vector<std::string> types;
    for (const auto& [type, value] : values_) types.push_back(type);
    return types;
  }
  PasteboardWritingOptions writingOptions(std::string_view, const Pasteboard&) const override {
    return PasteboardWritingOptions::none;
  }
  std::optional<PasteboardValue> pasteboardPropertyList(std::string_view type) const override {
    // The first match wins: with "t" given as "first" and again as "second", both requests for "t"
    // return "first".
    for (const auto& [candidate, value] : values_) {
      if (candidate == type) return value;
    }
    // An unknown type gives the same answer as a listed type without a value.
    return std::nullopt;
  }

 private:
  // A list of pairs, because the order of types matters to the tests and a map could not hold one
  // type twice.
  std::vector<std::pair<std::string, std::optional<PasteboardValue>>> values_;
};

using Writers = std::vector<std::shared_ptr<const PasteboardWriting>>;

// Wraps the snapshot's items one by one and gives the markers to the first item alone.
// `writers.empty()` holds just in the first round, so with two items and the marker "m" the
// writers get {"m"} and {}.
inline Writers itemWriters(const PasteboardSnapshot& snapshot, std::vector<std::string> firstMarkers = {}) {
  Writers writers;
  for (const auto& item : snapshot.items) {
    writers.push_back(std::make_shared<const PasteboardSnapshotItemWriter>(item, writers.empty() ? firstMarkers : std::vector<std::string>{}));
  }
  return writers;
}

// Whether `expected` appears in `actual` in order, possibly with other representations between.
inline bool holdsInOrder(const PasteboardSnapshot::Item& actual, const PasteboardSnapshot::Item& expected) {
  // Index of the expected representation still to be found. For expected [a, b], actual [a, x, b]
  // moves it 0, 1, 1, 2 and matches, while [b, a] ends at 1 and does not. An empty expected item
  // matches anything.
  std::size_t next = 0;
  for (const auto& representation : actual.representations) {
    // The bound is tested first because more representations may follow after the last expected
    // one was found.
    if (next < expected.representations.size() && representation == expected.representations[next]) ++next;
  }
  return next == expected.representations.size();
}

}  // namespace trovane::contract

namespace trovane {

template <typename Factory>
class PasteboardContract : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so this calls the factory each time.
  std::unique_ptr<Pasteboard> pasteboard = Factory::make();
};

TYPED_TEST_SUITE_P(PasteboardContract);

TYPED_TEST_P(PasteboardContract, HasAStableNameAndClearingRaisesTheChangeCount) {
  // `this->` is required because the fixture is a template base, whose members are not found by
  // plain name. The local reference spares the tests from repeating it.
  Pasteboard& pasteboard = *this->pasteboard;
  EXPECT_FALSE(pasteboard.name().empty());
  EXPECT_EQ(pasteboard.name(), pasteboard.name());

  const auto before = pasteboard.changeCount();
  // clearContents returns the new change count. The checks ask for a larger number and not for a
  // step of one, so an implementation may raise it by more.
  const auto first = pasteboard.clearContents();
  EXPECT_GT(first, before);
  EXPECT_EQ(pasteboard.changeCount(), first);
  EXPECT_EQ(pasteboard.itemCount(), 0u);
  EXPECT_TRUE(pasteboard.types().empty());

  ASSERT_TRUE(pasteboard.writeObjects({std::make_shared<const FilePasteboardWriter>(*Url::fileUrl("/tmp/a"))}));
  // A write may raise the count or leave it alone; it must not lower it. Clearing has to raise it,
  // even right after a write.
  EXPECT_GE(pasteboard.changeCount(), first);
  const auto second = pasteboard.clearContents();
  EXPECT_GT(second, first);
  EXPECT_EQ(pasteboard.itemCount(), 0u);
}

TYPED_TEST_P(PasteboardContract, GivesBackEachWrittenValueByKind) {
  Pasteboard& pasteboard = *this->pasteboard;
  pasteboard.clearContents();
  // The length of 10 is needed because the bytes contain a nul: without it the string would stop
  // after 8 bytes and lose the last two.
  const std::string png("\x89PNG\r\n\x1a\n\0\xff", 10);
  ASSERT_TRUE(pasteboard.writeObjects({std::make_shared<const contract::FixedWriter>(
      std::vector<std::pair<std::string, std::optional<PasteboardValue>>>{
          {std::string(PasteboardType::string), PasteboardValue::string("한글 text ✓")},
          {std::string(PasteboardType::png), PasteboardValue::data(png)},
          {"com.kelva.trovane.recopy", PasteboardValue::string("")},
      })}));

  ASSERT_EQ(pasteboard.itemCount(), 1u);
  EXPECT_EQ(pasteboard.types(0), (std::vector<std::string>{std::string(PasteboardType::string),
                                                           std::string(PasteboardType::png), "com.kelva.trovane.recopy"}));
  // With a single item, asking for types without an index must give the same list in the same
  // order.
  EXPECT_EQ(pasteboard.types(), pasteboard.types(0));

  // Text can be read three ways: as the typed value, as a string and as its bytes.
  EXPECT_EQ(pasteboard.propertyList(0, PasteboardType::string), PasteboardValue::string("한글 text ✓"));
  EXPECT_EQ(pasteboard.string(0, PasteboardType::string), SharedString("한글 text ✓"));
  EXPECT_EQ(pasteboard.data(0, PasteboardType::string), SharedString("한글 text ✓"));

  EXPECT_EQ(pasteboard.propertyList(0, PasteboardType::png), PasteboardValue::data(png));
  EXPECT_EQ(pasteboard.data(0, PasteboardType::png), SharedString(png));
  // Binary data has no string form, so this reads as nothing although the type is present.
  EXPECT_EQ(pasteboard.string(0, PasteboardType::png), std::nullopt);

  // An empty value is still a value: it reads as an empty string, unlike the missing type below.
  EXPECT_EQ(pasteboard.string(0, "com.kelva.trovane.recopy"), SharedString(""));

  // What is not there reads as nothing.
  EXPECT_EQ(pasteboard.propertyList(0, PasteboardType::html), std::nullopt);
  EXPECT_EQ(pasteboard.string(0, PasteboardType::html), std::nullopt);
  EXPECT_EQ(pasteboard.data(0, PasteboardType::html), std::nullopt);
  // An index past the last item is a permitted question with an empty answer. With one item, 1 is
  // the first such index and 7 lies well beyond it.
  EXPECT_TRUE(pasteboard.types(1).empty());
  EXPECT_EQ(pasteboard.propertyList(1, PasteboardType::string), std::nullopt);
  EXPECT_EQ(pasteboard.data(7, PasteboardType::png), std::nullopt);
}

TYPED_TEST_P(PasteboardContract, KeepsOneItemPerFileInOrder) {
  Pasteboard& pasteboard = *this->pasteboard;
  pasteboard.clearContents();
  // A space, a name outside ASCII and a trailing slash must all come back unchanged in the URL.
  const std::vector<Url> urls{*Url::fileUrl("/tmp/first file.txt"), *Url::fileUrl("/tmp/둘째.png"), *Url::fileUrl("/tmp/x/")};
  contract::Writers writers;
  for (const auto& url : urls) writers.push_back(std::make_shared<const FilePasteboardWriter>(url));
  ASSERT_TRUE(pasteboard.writeObjects(writers));

  // Stops here on a wrong count, since the loop below addresses items by index.
  ASSERT_EQ(pasteboard.itemCount(), urls.size());
  for (std::size_t i = 0; i < urls.size(); ++i) {
    EXPECT_EQ(pasteboard.string(i, PasteboardType::fileURL), SharedString(urls[i].absoluteString()));
  }
  EXPECT_EQ(PasteboardSnapshot(pasteboard).fileURLs(), urls);
}

TYPED_TEST_P(PasteboardContract, WritesNothingWhenAWriterGivesNothing) {
  Pasteboard& pasteboard = *this->pasteboard;
  pasteboard.clearContents();
  // Taken after clearing, so that a refused write can be shown to leave the count as it was.
  const auto count = pasteboard.changeCount();
  const auto text = std::make_shared<const contract::FixedWriter>(
      std::vector<std::pair<std::string, std::optional<PasteboardValue>>>{{std::string(PasteboardType::string), PasteboardValue::string("x")}});
  const auto empty = std::make_shared<const contract::FixedWriter>(
      std::vector<std::pair<std::string, std::optional<PasteboardValue>>>{{std::string(PasteboardType::html), std::nullopt}});

  EXPECT_FALSE(pasteboard.writeObjects({}));
  // The good writer comes first, so an implementation that stored items while asking the writers
  // would leave "x" behind. Values have to be gathered from all writers before anything is stored.
  EXPECT_FALSE(pasteboard.writeObjects({text, empty}));
  EXPECT_EQ(pasteboard.itemCount(), 0u);
  EXPECT_EQ(pasteboard.changeCount(), count);
}

TYPED_TEST_P(PasteboardContract, ReadsBackASnapshotWrittenItemByItem) {
  Pasteboard& pasteboard = *this->pasteboard;
  using Item = PasteboardSnapshot::Item;
  // The three items differ in kind: text with HTML, plain data, and a list of strings. The round
  // trip must keep the kind as well as the content.
  const PasteboardSnapshot written(std::vector<Item>{
      Item{{{std::string(PasteboardType::string), PasteboardValue::string("첫째 item")},
            {std::string(PasteboardType::html), PasteboardValue::data("<b>첫째</b>")}}},
      Item{{{std::string(PasteboardType::rtf), PasteboardValue::data("{\\rtf1 second}")}}},
      Item{{{std::string(PasteboardSnapshot::filenamesType), PasteboardValue::stringArray({"/tmp/a", "/tmp/b c"})}}},
  });
  pasteboard.clearContents();
  // The marker travels with the first item, which is also the one that wins when a pasteboard
  // merges items.
  ASSERT_TRUE(pasteboard.writeObjects(contract::itemWriters(written, {"com.kelva.trovane.recopy"})));

  // The marker is among the pasteboard's types, so a watcher can tell its own write.
  const auto types = pasteboard.types();
  EXPECT_NE(std::find(types.begin(), types.end(), "com.kelva.trovane.recopy"), types.end());

  const PasteboardSnapshot read(pasteboard);
  // Where items are merged, just the first one is sure to survive whole, so the other branch
  // checks that item alone. Neither branch asks for equality, because the marker adds a
  // representation that `written` lacks.
  if constexpr (TypeParam::keepsEveryItem) {
    ASSERT_EQ(read.items.size(), written.items.size());
    for (std::size_t i = 0; i < written.items.size(); ++i) {
      EXPECT_TRUE(contract::holdsInOrder(read.items[i], written.items[i])) << "item " << i;
    }
  } else {
    ASSERT_FALSE(read.items.empty());
    EXPECT_TRUE(contract::holdsInOrder(read.items[0], written.items[0]));
  }
}

// GoogleTest compares this list with the tests defined above, so a new test must be added here as
// well.
REGISTER_TYPED_TEST_SUITE_P(PasteboardContract, HasAStableNameAndClearingRaisesTheChangeCount, GivesBackEachWrittenValueByKind,
                            KeepsOneItemPerFileInOrder, WritesNothingWhenAWriterGivesNothing,
                            ReadsBackASnapshotWrittenItemByItem);

}  // namespace trovane
