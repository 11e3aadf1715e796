/*
 * Drives the clipboard watcher through its timer with no real clipboard: copy() plays another
 * program writing to a MemoryPasteboard, ManualTimers fires ticks on demand, and the callbacks
 * fill the fixture's lists. Two wrapper pasteboards disturb the reading, one by changing the
 * content midway and one by running out of a byte budget. A second fixture puts a queue of
 * requests between tick and result, so that tests choose when a read finishes. The last tests call
 * ClipboardCapture::take directly.
 */
#include "app/capture/ClipboardWatcher.h"

#include "core/model/ClipboardCapturePolicy.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "platform/PasteboardType.h"
#include "platform/fake/FakeLogger.h"
#include "platform/memory/MemoryPasteboard.h"
#include "tests/app/capture/ManualTimers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace trovane {
namespace {

using Representations = std::vector<std::pair<std::string, PasteboardValue>>;

PasteboardSnapshot::Item item(const Representations& representations) {
  PasteboardSnapshot::Item result;
  for (const auto& [type, value] : representations) result.representations.push_back({type, value});
  return result;
}

Representations text(const std::string& value) {
  return {{std::string(PasteboardType::string), PasteboardValue::string(SharedString(value))}};
}

// Another program's copy: the items, then empty marker types on the first one.
void copy(Pasteboard& pasteboard, const std::vector<Representations>& items, std::vector<std::string> markers = {}) {
  std::vector<std::shared_ptr<const PasteboardWriting>> writers;
  for (std::size_t index = 0; index < items.size(); ++index) {
    writers.push_back(std::make_shared<const PasteboardSnapshotItemWriter>(
        item(items[index]), index == 0 ? markers : std::vector<std::string>{}));
  }
  pasteboard.clearContents();
  ASSERT_TRUE(pasteboard.writeObjects(writers));
}

std::string firstText(const PasteboardSnapshot& snapshot) {
  const auto value = snapshot.firstString(PasteboardType::string);
  return value ? std::string(value->view()) : std::string();
}

// A pasteboard that runs a hook the first time a value is read, as when another program copies
// while the watcher reads.
class InterruptedPasteboard final : public Pasteboard {
 public:
  explicit InterruptedPasteboard(MemoryPasteboard& inner) : inner_(inner) {}
  std::function<void()> duringRead;

  std::string name() const override { return inner_.name(); }
  // Change count, item count and types do not run the hook, so the watcher has already seen the
  // old types when the content changes under it.
  std::int64_t changeCount() const override { return inner_.changeCount(); }
  std::size_t itemCount() const override { return inner_.itemCount(); }
  std::vector<std::string> types(std::size_t item) const override { return inner_.types(item); }
  std::optional<PasteboardValue> propertyList(std::size_t item, std::string_view type) const override {
    interrupt();
    return inner_.propertyList(item, type);
  }
  std::optional<SharedString> string(std::size_t item, std::string_view type) const override {
    interrupt();
    return inner_.string(item, type);
  }
  std::optional<SharedString> data(std::size_t item, std::string_view type) const override {
    interrupt();
    return inner_.data(item, type);
  }
  std::int64_t clearContents() override { return inner_.clearContents(); }
  bool writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& writers) override {
    return inner_.writeObjects(writers);
  }
  using Pasteboard::types;

 private:
  void interrupt() const {
    if (!duringRead) return;
    auto hook = std::move(duringRead);
    // The method is const, so the move above only copies and the member is emptied by hand. This
    // happens before the call, so reads made by the hook do not run it again.
    const_cast<InterruptedPasteboard*>(this)->duringRead = nullptr;
    hook();
  }
  MemoryPasteboard& inner_;
};

// A pasteboard whose reader charges every value it reads, over all items and types together,
// against one budget, as the X selection reader does: past it, it reads nothing more, and counts
// the items it is still asked about.
class BudgetedPasteboard final : public Pasteboard {
 public:
  BudgetedPasteboard(MemoryPasteboard& inner, std::size_t budget) : inner_(inner), budget_(budget) {}

  bool exceeded() const { return exceeded_; }
  std::size_t valuesRead() const { return valuesRead_; }
  std::size_t itemsAskedAfterExceeding() const { return itemsAskedAfterExceeding_; }

  std::string name() const override { return inner_.name(); }
  std::int64_t changeCount() const override { return inner_.changeCount(); }
  std::size_t itemCount() const override { return inner_.itemCount(); }
  std::vector<std::string> types(std::size_t item) const override {
    // Asking for an item's types stands for starting on that item, so this counts how far a
    // capture goes on after the budget is gone.
    if (exceeded_) ++itemsAskedAfterExceeding_;
    return inner_.types(item);
  }
  std::optional<PasteboardValue> propertyList(std::size_t item, std::string_view type) const override {
    return charged(inner_.propertyList(item, type), [](const PasteboardValue& value) { return value.byteCount(); });
  }
  std::optional<SharedString> string(std::size_t item, std::string_view type) const override {
    return charged(inner_.string(item, type), [](const SharedString& value) { return value.size(); });
  }
  std::optional<SharedString> data(std::size_t item, std::string_view type) const override {
    return charged(inner_.data(item, type), [](const SharedString& value) { return value.size(); });
  }
  std::int64_t clearContents() override { return inner_.clearContents(); }
  bool writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>& writers) override {
    return inner_.writeObjects(writers);
  }
  using Pasteboard::types;

 private:
  template <typename Value, typename Size>
  std::optional<Value> charged(std::optional<Value> value, Size size) const {
    // A missing value costs nothing, and once the budget is passed the refusal is final.
    if (exceeded_ || !value) return std::nullopt;
    ++valuesRead_;
    charged_ += size(*value);
    // A sum equal to the budget still passes. The value that goes over is counted in valuesRead_
    // but not handed out: with a budget of 8, reads of 5 and 3 bytes succeed and the next byte
    // fails.
    if (charged_ > budget_) {
      exceeded_ = true;
      return std::nullopt;
    }
    return value;
  }

  MemoryPasteboard& inner_;
  std::size_t budget_;
  mutable std::size_t charged_ = 0;
  mutable bool exceeded_ = false;
  mutable std::size_t valuesRead_ = 0;
  mutable std::size_t itemsAskedAfterExceeding_ = 0;
};

class ClipboardWatcherTest : public ::testing::Test {
 protected:
  // The watcher is not started here; tests that need a copy made beforehand, or a watcher that
  // never ran, rely on that.
  explicit ClipboardWatcherTest(std::int64_t budget = ClipboardCapturePolicy::maximumCaptureByteCount)
      : watcher(pasteboard, budget, logger, timers.factory()) {
    watcher.onScrapCaptured = [this](const PasteboardSnapshot& snapshot) { captures.push_back(snapshot); };
    watcher.onAccessDenied = [this] { ++deniedReports; };
  }

  std::vector<std::string> capturedTexts() const {
    std::vector<std::string> texts;
    for (const auto& capture : captures) texts.push_back(firstText(capture));
    return texts;
  }
  std::size_t errorLinesContaining(const std::string& part) const {
    std::size_t count = 0;
    for (const auto& line : logger.lines()) {
      count += line.level == LogLevel::error && line.category == "clipboard" && line.text.find(part) != std::string::npos;
    }
    return count;
  }

  // The watcher is built from these three, so they must be declared before it; they then also
  // outlive it.
  MemoryPasteboard pasteboard{"trovane-test-clipboard"};
  FakeLogger logger;
  testing::ManualTimers timers;
  ClipboardWatcher watcher;
  std::vector<PasteboardSnapshot> captures;
  int deniedReports = 0;
};

TEST_F(ClipboardWatcherTest, DecidesEachCopyByItsTypesItsSizeAndItsImages) {
  const SharedString png("png-bytes");
  const SharedString tiff("tiff-bytes");
  struct Case {
    const char* name;
    std::vector<Representations> items;
    std::vector<std::string> markers;
    std::int64_t budget;
    // The representation types of each captured item; empty when nothing is captured.
    std::vector<std::vector<std::string>> captured;
  };
  const std::string string(PasteboardType::string);
  const std::int64_t enough = ClipboardCapturePolicy::maximumCaptureByteCount;
  // A marker type on the copy, a size over the budget or the lack of a known type each lead to no
  // capture. With PNG and TIFF side by side only the PNG is kept.
  const std::vector<Case> cases{
      {"plain text", {text("hello")}, {}, enough, {{string}}},
      {"concealed", {text("hunter2")}, {"org.nspasteboard.ConcealedType"}, enough, {}},
      {"transient", {text("otp")}, {"org.nspasteboard.TransientType"}, enough, {}},
      {"auto-generated", {text("gen")}, {"org.nspasteboard.AutoGeneratedType"}, enough, {}},
      {"password manager's hint", {text("hunter2")}, {"x-kde-passwordManagerHint"}, enough, {}},
      {"our own re-copy", {text("again")}, {"com.kelva.trovane.recopy"}, enough, {}},
      {"over the budget", {text("0123456789")}, {}, 8, {}},
      {"png beside tiff",
       {{{std::string(PasteboardType::tiff), PasteboardValue::data(tiff)},
         {std::string(PasteboardType::png), PasteboardValue::data(png)}}},
       {},
       enough,
       {{std::string(PasteboardType::png)}}},
      {"nothing readable", {{{"application/x-private", PasteboardValue::data(png)}}}, {}, enough, {}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Each case gets its own pasteboard, log, timers and watcher, as the budget is fixed at
    // construction and no change count or log line may carry over.
    MemoryPasteboard board("trovane-test-clipboard");
    FakeLogger log;
    testing::ManualTimers ticks;
    ClipboardWatcher subject(board, testCase.budget, log, ticks.factory());
    std::vector<PasteboardSnapshot> seen;
    subject.onScrapCaptured = [&](const PasteboardSnapshot& snapshot) { seen.push_back(snapshot); };
    // Started before the copy, because what is already on the pasteboard at the start is not
    // captured.
    subject.start();
    copy(board, testCase.items, testCase.markers);
    ticks.tick(3);  // a skipped change is not looked at again
    ASSERT_EQ(seen.size(), testCase.captured.empty() ? 0u : 1u);
    if (!seen.empty()) {
      ASSERT_EQ(seen[0].items.size(), testCase.captured.size());
      for (std::size_t index = 0; index < testCase.captured.size(); ++index) {
        EXPECT_EQ(seen[0].items[index].types(), testCase.captured[index]);
      }
    }
    const bool overBudget = testCase.budget < enough;
    std::size_t capLines = 0;
    for (const auto& line : log.lines()) {
      capLines += line.text == "Clipboard capture skipped: payload exceeds 64000000-byte cap";
    }
    // One line despite three ticks: the ten bytes against a budget of 8 are reported once and then
    // left alone.
    EXPECT_EQ(capLines, overBudget ? 1u : 0u);
  }
}

TEST_F(ClipboardWatcherTest, CapturesOnlyWhatIsCopiedAfterStartAndTheLaterOfTwoCopiesInOneTick) {
  copy(pasteboard, {text("before start")});
  watcher.start();
  EXPECT_EQ(timers.last().interval, std::chrono::milliseconds(500));
  EXPECT_EQ(timers.last().tolerance, std::chrono::milliseconds(200));
  timers.tick();
  EXPECT_TRUE(captures.empty());

  copy(pasteboard, {text("first")});
  copy(pasteboard, {text("second")});
  // Both copies fall between two ticks. A tick sees only what the pasteboard holds then, so the
  // first is gone, and the second tick finds no further change.
  timers.tick(2);
  EXPECT_EQ(capturedTexts(), std::vector<std::string>{"second"});
  bool logged = false;
  for (const auto& line : logger.lines()) {
    // The log may say that something was captured but must not contain the copied text.
    logged = logged || (line.text.starts_with("Clipboard scrap captured: <private:") && line.text.find("second") == std::string::npos);
  }
  EXPECT_TRUE(logged);
}

TEST_F(ClipboardWatcherTest, DropsASnapshotWhoseContentWasReplacedWhileItWasRead) {
  InterruptedPasteboard interrupted(pasteboard);
  // A watcher of its own, over the wrapper; the fixture's stays stopped, and both use the same
  // timers and list of captures.
  ClipboardWatcher subject(interrupted, ClipboardCapturePolicy::maximumCaptureByteCount, logger, timers.factory());
  subject.onScrapCaptured = [this](const PasteboardSnapshot& snapshot) { captures.push_back(snapshot); };
  subject.start();

  // The types say plain text; a password manager's copy lands while the values are read.
  copy(pasteboard, {text("harmless")});
  interrupted.duringRead = [this] { copy(pasteboard, {text("hunter2")}, {"org.nspasteboard.ConcealedType"}); };
  // The first tick reads the types of the harmless text, then the hook swaps the content and the
  // snapshot is dropped. The later ticks judge the new copy by its own marker and skip it.
  timers.tick(3);
  EXPECT_TRUE(captures.empty());

  // A harmless replacement is taken at the next tick instead.
  copy(pasteboard, {text("first")});
  interrupted.duringRead = [this] { copy(pasteboard, {text("replacement")}); };
  // Two ticks are needed: one meets the change and drops its snapshot, the next captures the
  // replacement.
  timers.tick(2);
  EXPECT_EQ(capturedTexts(), std::vector<std::string>{"replacement"});
}

TEST_F(ClipboardWatcherTest, ReportsDeniedAccessOncePerPeriodAndNeverCapturesWhatWasCopiedMeanwhile) {
  bool denied = true;
  watcher.isAccessDenied = [&] { return denied; };
  watcher.start();
  copy(pasteboard, {text("copied while denied")});
  // Five ticks without access make one period, so there is one callback and one log line.
  timers.tick(5);
  EXPECT_EQ(deniedReports, 1);
  EXPECT_EQ(errorLinesContaining("Pasteboard access denied"), 1u);

  denied = false;
  // The refused copy stays on the pasteboard, yet gaining access must not bring it in later. The
  // next copy is captured as usual.
  timers.tick();
  EXPECT_TRUE(captures.empty());
  copy(pasteboard, {text("allowed")});
  timers.tick();
  EXPECT_EQ(capturedTexts(), std::vector<std::string>{"allowed"});

  denied = true;
  // Access was given in between, so this is a new period and is reported again, once for three
  // ticks.
  timers.tick(3);
  EXPECT_EQ(deniedReports, 2);
}

TEST_F(ClipboardWatcherTest, RecopyMarksTheFirstItemAndIsNotCapturedAgain) {
  watcher.start();
  PasteboardSnapshot snapshot({item(text("one")), item(text("two")), item(text("three"))});
  // The watcher is running, so without the marker the ticks at the end could take its own write
  // for a new copy.
  ASSERT_TRUE(watcher.recopy(snapshot));
  ASSERT_EQ(pasteboard.itemCount(), 3u);
  const std::string marker(ClipboardCapturePolicy::recopyMarkerType);
  EXPECT_EQ(pasteboard.types(0), (std::vector<std::string>{std::string(PasteboardType::string), marker}));
  EXPECT_EQ(pasteboard.types(1), std::vector<std::string>{std::string(PasteboardType::string)});
  EXPECT_EQ(pasteboard.types(2), std::vector<std::string>{std::string(PasteboardType::string)});
  timers.tick(2);
  EXPECT_TRUE(captures.empty());
}

// A long copied list held as one buffer of its URIs goes back whole, each URI its own item.
TEST_F(ClipboardWatcherTest, RecopyWritesEveryUriOfALongListHeldAsOneBuffer) {
  watcher.start();
  std::vector<PasteboardSnapshot::Item> items;
  for (std::size_t index = 0; index < PasteboardSnapshot::backgroundReleaseItemCount; ++index) {
    items.push_back(item({{std::string(PasteboardType::fileURL),
                           PasteboardValue::string(SharedString("file:///tmp/f" + std::to_string(index)))}}));
  }
  PasteboardSnapshot snapshot(items);
  snapshot.compactLongUriList();
  ASSERT_TRUE(watcher.recopy(snapshot));
  ASSERT_EQ(pasteboard.itemCount(), items.size());
  const std::string marker(ClipboardCapturePolicy::recopyMarkerType);
  EXPECT_EQ(pasteboard.types(0), (std::vector<std::string>{std::string(PasteboardType::fileURL), marker}));
  // First, second and last stand for the whole list: the first carries the marker, and the last
  // shows that nothing was cut off.
  for (const std::size_t index : {std::size_t{0}, std::size_t{1}, items.size() - 1}) {
    EXPECT_EQ(pasteboard.string(index, PasteboardType::fileURL), SharedString("file:///tmp/f" + std::to_string(index)));
  }
  // Leaving out items with the marker type removes exactly one, so no other item carries it.
  EXPECT_EQ(PasteboardSnapshot(pasteboard, {std::string(ClipboardCapturePolicy::recopyMarkerType)}).items.size(),
            items.size() - 1);
  timers.tick(2);
  EXPECT_TRUE(captures.empty());
}

TEST_F(ClipboardWatcherTest, RecopyFirstReportsAForeignCopyTheTimerHasNotSeen) {
  watcher.start();
  copy(pasteboard, {text("foreign")});
  std::vector<std::string> order;
  watcher.onScrapCaptured = [&](const PasteboardSnapshot& snapshot) {
    order.push_back("captured " + firstText(snapshot) + " with " + std::to_string(pasteboard.itemCount()) + " item");
  };
  // No tick runs between the two writes. recopy() itself has to notice the foreign copy and report
  // it, because its own write would destroy it.
  ASSERT_TRUE(watcher.recopy(PasteboardSnapshot({item(text("mine"))})));
  EXPECT_EQ(order, std::vector<std::string>{"captured foreign with 1 item"});
  EXPECT_EQ(firstText(PasteboardSnapshot(pasteboard)), "mine");
}

TEST_F(ClipboardWatcherTest, AStoppedWatcherHarvestsNothingNotEvenOnRecopy) {
  copy(pasteboard, {text("foreign")});
  // The write succeeds without a running timer; only the reporting of foreign content depends on
  // start().
  ASSERT_TRUE(watcher.recopy(PasteboardSnapshot({item(text("mine"))})));  // never started
  EXPECT_TRUE(captures.empty());
  EXPECT_EQ(firstText(PasteboardSnapshot(pasteboard)), "mine");

  watcher.start();
  EXPECT_TRUE(watcher.isRunning());
  watcher.stop();
  EXPECT_FALSE(watcher.isRunning());
  EXPECT_EQ(timers.runningCount(), 0u);
  copy(pasteboard, {text("while stopped")});
  ASSERT_TRUE(watcher.recopy(PasteboardSnapshot({item(text("mine again"))})));
  EXPECT_TRUE(captures.empty());

  // A restart re-reads the change count and keeps one timer.
  copy(pasteboard, {text("before restart")});
  watcher.start();
  // A second start() on a running watcher must not add another timer, or the pasteboard would be
  // looked at twice as often.
  watcher.start();
  EXPECT_EQ(timers.runningCount(), 1u);
  timers.tick();
  EXPECT_TRUE(captures.empty());
}

// A capture source that reads only when the test says so, over the watcher's own pasteboard: the
// content is read at that moment, as a reader thread would.
class ManualCaptureSource final : public ClipboardCaptureSource {
 public:
  struct Request {
    std::int64_t byteBudget;
    Completion done;
  };
  // The list belongs to the fixture because the watcher owns this source, and the tests still need
  // to reach the requests.
  explicit ManualCaptureSource(std::vector<Request>& requests) : requests_(requests) {}
  void capture(std::int64_t byteBudget, Completion done) override { requests_.push_back({byteBudget, std::move(done)}); }

 private:
  std::vector<Request>& requests_;
};

class ClipboardWatcherWithSourceTest : public ClipboardWatcherTest {
 protected:
  ClipboardWatcherWithSourceTest() { watcher.readThrough(std::make_unique<ManualCaptureSource>(requests)); }

  // Finishes request `index` by reading the pasteboard as it is now, with the change count it had
  // when the request was made.
  void finish(std::size_t index, std::int64_t changeCountAtRequest) {
    // Moved out before use: the callback can lead to a new request, and the growing vector would
    // move its elements. The used entry stays in place, so later indexes do not shift.
    auto request = std::move(requests.at(index));
    // The last argument tells take() that the content was replaced: true as soon as the count
    // differs from the one at the request.
    request.done(ClipboardCapture::take(pasteboard, request.byteBudget,
                                        [&] { return pasteboard.changeCount() != changeCountAtRequest; }));
  }

  std::vector<ManualCaptureSource::Request> requests;
};

TEST_F(ClipboardWatcherWithSourceTest, TheTickOnlyAsksAndTheResultIsJudgedWhenItComes) {
  watcher.start();
  copy(pasteboard, {text("copied")});
  timers.tick();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].byteBudget, ClipboardCapturePolicy::maximumCaptureByteCount);
  EXPECT_TRUE(captures.empty());
  // The change counts as seen when it is asked for, not when the result comes, which is why the
  // next ticks do not ask again.
  EXPECT_EQ(watcher.lastObservedChangeCount(), pasteboard.changeCount());
  // Nothing new: no further request while the first is still out.
  timers.tick(3);
  EXPECT_EQ(requests.size(), 1u);
  finish(0, pasteboard.changeCount());
  EXPECT_EQ(capturedTexts(), std::vector<std::string>{"copied"});
}

TEST_F(ClipboardWatcherWithSourceTest, AResultForContentReplacedSinceIsDroppedAndTheNewerOneJudgedOnItsOwn) {
  watcher.start();
  copy(pasteboard, {text("harmless")});
  timers.tick();
  // Kept from before the second copy, so finish() can see that the first request is out of date.
  const auto first = pasteboard.changeCount();
  copy(pasteboard, {text("hunter2")}, {"org.nspasteboard.ConcealedType"});
  // The reader got the newer (concealed) content for the older change: never captured.
  finish(0, first);
  EXPECT_TRUE(captures.empty());
  timers.tick();
  ASSERT_EQ(requests.size(), 2u);
  // This request matches the current content, so now the concealed marker itself is what prevents
  // the capture.
  finish(1, pasteboard.changeCount());
  EXPECT_TRUE(captures.empty());
}

TEST_F(ClipboardWatcherWithSourceTest, OverTheBudgetIsLoggedAndAStoppedWatcherTakesNothing) {
  watcher.start();
  copy(pasteboard, {text("far too long for the budget")});
  timers.tick();
  auto request = std::move(requests.at(0));
  // Answered by hand without reading: the text is far below the real budget, and only the
  // watcher's handling of this outcome is tested.
  request.done(ClipboardCapture{ClipboardCapture::Outcome::exceededBudget, {}});
  EXPECT_EQ(errorLinesContaining("Clipboard capture skipped: payload exceeds 64000000-byte cap"), 1u);

  copy(pasteboard, {text("copied before stop")});
  timers.tick();
  watcher.stop();
  // The request was made while the watcher ran, but its result comes after stop() and is dropped.
  finish(1, pasteboard.changeCount());
  EXPECT_TRUE(captures.empty());
}

TEST_F(ClipboardWatcherWithSourceTest, ARecopyWaitsForTheReadOfAForeignCopyAndYieldsToANewerOne) {
  watcher.start();
  copy(pasteboard, {text("foreign")});
  std::vector<std::string> order;
  watcher.onScrapCaptured = [&](const PasteboardSnapshot& snapshot) {
    order.push_back("captured " + firstText(snapshot) + " while the clipboard held " +
                    firstText(PasteboardSnapshot(pasteboard)));
  };
  // True here means accepted, not written. recopy() asks for the unseen foreign copy without
  // waiting for a tick and holds its own write back.
  ASSERT_TRUE(watcher.recopy(PasteboardSnapshot({item(text("mine"))})));
  EXPECT_EQ(firstText(PasteboardSnapshot(pasteboard)), "foreign");
  ASSERT_EQ(requests.size(), 1u);
  // Finishing the read first reports the foreign copy and then writes the waiting one, as order
  // shows by what the clipboard held.
  finish(0, pasteboard.changeCount());
  EXPECT_EQ(order, std::vector<std::string>{"captured foreign while the clipboard held foreign"});
  EXPECT_EQ(firstText(PasteboardSnapshot(pasteboard)), "mine");
  timers.tick(2);
  EXPECT_EQ(order.size(), 1u);

  // A read already under way when the recopy comes is waited for too.
  copy(pasteboard, {text("second foreign")});
  timers.tick();
  ASSERT_TRUE(watcher.recopy(PasteboardSnapshot({item(text("mine again"))})));
  EXPECT_EQ(firstText(PasteboardSnapshot(pasteboard)), "second foreign");
  finish(requests.size() - 1, pasteboard.changeCount());
  EXPECT_EQ(firstText(PasteboardSnapshot(pasteboard)), "mine again");

  // The user copies again before the read is back: the recopy gives way to that copy.
  copy(pasteboard, {text("third foreign")});
  ASSERT_TRUE(watcher.recopy(PasteboardSnapshot({item(text("mine, late"))})));
  const auto third = pasteboard.changeCount();
  copy(pasteboard, {text("newest")});
  // The count has moved on since the request, so the result is out of date and the waiting recopy
  // is given up; writing it would wipe out the newest copy.
  finish(requests.size() - 1, third);
  EXPECT_EQ(firstText(PasteboardSnapshot(pasteboard)), "newest");
}

// A copy of many files offers its list in several forms; a reader that counts them together runs
// past the budget while the snapshot's own count of the values it keeps is still far from it.
// From there on nothing is read and no further item is made, and the capture keeps nothing.
TEST(ClipboardCaptureTest, AReadPastTheBudgetOverAllValuesStopsThereAndKeepsNothing) {
  MemoryPasteboard memory("copied files");
  std::vector<Representations> files;
  for (int index = 0; index < 2000; ++index) {
    files.push_back({{std::string(PasteboardType::fileURL),
                      PasteboardValue::string(SharedString("file:///tmp/copied/file" + std::to_string(index) + ".txt"))}});
  }
  copy(memory, files);
  // About thirty bytes an address: the reader's budget runs out at the eleventh.
  BudgetedPasteboard pasteboard(memory, 300);
  // The third argument says the content was never replaced, the fourth asks the reader about its
  // own budget. The addresses come to less than 62000 bytes, far under the 1048576 given to
  // take(), so the fourth is what stops it.
  const auto capture = ClipboardCapture::take(pasteboard, 1 << 20, [] { return false; },
                                              [&pasteboard] { return pasteboard.exceeded(); });
  EXPECT_EQ(capture.outcome, ClipboardCapture::Outcome::exceededBudget);
  EXPECT_TRUE(capture.snapshot.items.empty());
  EXPECT_EQ(capture.snapshot.estimatedByteCount(), 0);
  ASSERT_TRUE(pasteboard.exceeded());
  // Ten addresses of 28 bytes come to 280 and fit in 300; eleven need at least 308. The eleventh
  // value is read and charged, then refused.
  EXPECT_EQ(pasteboard.valuesRead(), 11u);
  EXPECT_EQ(pasteboard.itemsAskedAfterExceeding(), 0u);

  // Within the reader's budget the same copy is taken whole.
  BudgetedPasteboard roomy(memory, 1 << 20);
  const auto taken = ClipboardCapture::take(roomy, 1 << 20, [] { return false; }, [&roomy] { return roomy.exceeded(); });
  EXPECT_EQ(taken.outcome, ClipboardCapture::Outcome::captured);
  EXPECT_EQ(taken.snapshot.items.size(), 2000u);
}

// A long list whose text comes after its addresses, as a file manager lists them: the text is
// read first, so a copy too large for the budget runs out before any address becomes an item;
// within the budget the items keep their order.
TEST(ClipboardCaptureTest, ALongListsLastItemIsReadFirstSoTheBudgetRunsOutBeforeItsItemsAreMade) {
  MemoryPasteboard memory("copied files");
  std::vector<Representations> copied;
  std::string listed;
  for (std::size_t index = 0; index < PasteboardSnapshot::backgroundReleaseItemCount; ++index) {
    const std::string address = "file:///tmp/copied/file" + std::to_string(index) + ".txt";
    copied.push_back({{std::string(PasteboardType::fileURL), PasteboardValue::string(SharedString(address))}});
    listed += address.substr(7) + "\n";
  }
  copied.push_back(text(listed));
  copy(memory, copied);

  // One byte less than the text alone needs, so reading the text is enough to go over.
  BudgetedPasteboard tight(memory, listed.size() - 1);
  const auto skipped = ClipboardCapture::take(tight, 1 << 30, [] { return false; }, [&tight] { return tight.exceeded(); });
  EXPECT_EQ(skipped.outcome, ClipboardCapture::Outcome::exceededBudget);
  EXPECT_TRUE(skipped.snapshot.items.empty());
  // A single read shows that the text came first: an address is far shorter and would have passed
  // as a read of its own.
  EXPECT_EQ(tight.valuesRead(), 1u);
  EXPECT_EQ(tight.itemsAskedAfterExceeding(), 0u);

  BudgetedPasteboard roomy(memory, std::size_t(1) << 30);
  const auto taken = ClipboardCapture::take(roomy, 1 << 30, [] { return false; }, [&roomy] { return roomy.exceeded(); });
  ASSERT_EQ(taken.outcome, ClipboardCapture::Outcome::captured);
  ASSERT_EQ(taken.snapshot.items.size(), copied.size());
  EXPECT_EQ(taken.snapshot.fileURLs().front().absoluteString(), "file:///tmp/copied/file0.txt");
  // Reading the last item first must not change the order: the text is still the last item, after
  // the addresses.
  EXPECT_EQ(firstText(taken.snapshot), listed);
  EXPECT_TRUE(taken.snapshot.items.at(copied.size() - 1).value(PasteboardType::string));
}

}  // namespace
}  // namespace trovane
