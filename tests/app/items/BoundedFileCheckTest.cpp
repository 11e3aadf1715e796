// The fresh checks of what the user starts (a drag-out, a file verb) run off the GUI thread and
// wait for a hung folder only up to their bound: what cannot be checked in time is refused as
// "could not be checked", never handed out unchecked.
#include "ShelfItemFixtures.h"

#include "app/items/BoundedFileCheck.h"
#include "app/items/ShelfFileRowView.h"
#include "app/items/ShelfItemView.h"

#include "platform/fake/FakeBookmarks.h"

#include <QMimeData>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <thread>

using namespace trovane;
using namespace trovane::testing;

namespace {

using namespace std::chrono_literals;
using Verb = ShelfItemContextMenuPresentation::Verb;

// A file system whose every call waits while it is held, as on a mount that stopped answering.
class HeldFileSystem final : public FileSystem {
 public:
  explicit HeldFileSystem(const FileSystem& real) : real_(real) {}
  FileAttributes attributesOfItem(const std::string& path) const override {
    const Call call(*this);
    return real_.attributesOfItem(path);
  }
  LinkStatus linkStatus(const std::string& path) const override {
    const Call call(*this);
    return real_.linkStatus(path);
  }
  bool fileExists(const std::string& path) const override {
    const Call call(*this);
    return real_.fileExists(path);
  }
  bool isMountPoint(const std::string& path) const override {
    const Call call(*this);
    return real_.isMountPoint(path);
  }
  void hold() { setHeld(true); }
  void release() { setHeld(false); }
  // Calls made on the GUI thread (the thread that made this file system).
  int guiThreadCalls() const { return guiThreadCalls_; }

 private:
  struct Call {
    explicit Call(const HeldFileSystem& files) {
      if (std::this_thread::get_id() == files.guiThread_) ++files.guiThreadCalls_;
      std::unique_lock lock(files.mutex_);
      files.changed_.wait(lock, [&] { return !files.held_; });
    }
  };
  void setHeld(bool held) {
    {
      const std::lock_guard lock(mutex_);
      held_ = held;
    }
    changed_.notify_all();
  }

  const FileSystem& real_;
  const std::thread::id guiThread_ = std::this_thread::get_id();
  mutable std::atomic<int> guiThreadCalls_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool held_ = false;
};

// Generous: only a machine too busy to wake a thread for seconds crosses it.
constexpr auto busyMachineLimit = 5s;

class BoundedChecks : public ShelfItemTest {
 protected:
  void SetUp() override {
    ShelfItemTest::SetUp();
    services.fileProbe = &heldProbe;
  }
  // The checks left on the hung folder end before the file systems they reach go.
  void TearDown() override {
    held.release();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (BoundedFileCheck::running() > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(BoundedFileCheck::running(), 0);
    ShelfItemTest::TearDown();
  }
  HeldFileSystem held{fileSystem};
  FileProbe heldProbe{held};
  FakeBookmarks bookmarks{fileSystem};
};

TEST_F(BoundedChecks, AHealthyFolderIsCheckedAsWithoutABoundAndNeverOnTheGuiThread) {
  const ShelfEntry kept = fileEntry("/home/u/kept.txt");
  const ShelfEntry gone = fileEntry("/home/u/gone.txt");
  fileSystem.removeItem("/home/u/gone.txt");
  const std::vector<ShelfEntry> entries{kept, gone, scrapEntry("note")};
  std::vector<ShelfDragIdentityCandidate> unbounded;
  for (const auto& entry : entries) {
    const auto more = ShelfDragIdentityGate::candidates(entry, probe);
    unbounded.insert(unbounded.end(), more.begin(), more.end());
  }
  EXPECT_EQ(BoundedFileCheck::identityCandidates(entries, heldProbe), unbounded);

  const auto looks = BoundedFileCheck::lookAt({{kept.id, *kept.reference}, {gone.id, *gone.reference}}, held,
                                              bookmarks, BoundedFileCheck::Follow::nothing, BoundedFileCheck::Probe::place);
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_TRUE(looks[0].probed.is<FileProbeResult::Present>());
  EXPECT_TRUE(looks[1].probed.is<FileProbeResult::Absent>());
  EXPECT_EQ(held.guiThreadCalls(), 0);
}

TEST_F(BoundedChecks, AHungFolderIsUnreachableOnceTheBoundPasses) {
  const ShelfEntry file = fileEntry("/home/u/a.txt");
  const ShelfEntry scrap = scrapEntry("note");
  held.hold();
  const auto started = std::chrono::steady_clock::now();
  const auto candidates = BoundedFileCheck::identityCandidates({file, scrap}, heldProbe, 50ms);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 50ms);
  EXPECT_LT(took, busyMachineLimit);
  // One refusing candidate for the file; the scrap carries no file and needs no check.
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].id, file.id);
  EXPECT_EQ(candidates[0].probeResult, FileProbeResult(FileProbeResult::Unavailable{FileProbeFailure::volumeUnreachable}));
  const auto refusal = ShelfDragIdentityGate::assess(candidates).refusal;
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(refusal->is<ShelfDragIdentityRefusal::SourceUnverifiable>());

  const auto looks = BoundedFileCheck::lookAt({{file.id, *file.reference}}, held, bookmarks,
                                              BoundedFileCheck::Follow::moves, BoundedFileCheck::Probe::place, 50ms);
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_FALSE(looks[0].moved);
  EXPECT_TRUE(looks[0].probed.is<FileProbeResult::Unavailable>());
}

TEST_F(BoundedChecks, ADragOutAndAFileVerbOnAHungFolderAreRefusedAsNotChecked) {
  const ShelfEntry entry = fileEntry("/home/u/a.txt");
  ShelfFileRowView row(ShelfItem{entry}, TransferOperation::auto_, true, nullptr, services);
  row.resize(180, 112);
  row.show();
  ShelfItemView& view = row.itemView();
  // What the view told the shelf.
  int drags = 0;
  std::vector<std::string> refusals;
  std::vector<std::string> statuses;
  std::optional<ShelfSourceState> published;
  view.runDrag = [&](std::unique_ptr<QMimeData>, Qt::DropActions) {
    ++drags;
    return Qt::CopyAction;
  };
  view.onSourceIdentityRefusal = [&](const ShelfItemView::Items&, const ShelfDragIdentityRefusal& refusal) {
    refusals.push_back(refusal.message());
  };
  view.onStatus = [&](const std::string& text) { statuses.push_back(text); };
  view.onSourceStatesObserved = [&](const std::map<Uuid, ShelfSourceState>& states) { published = states.at(entry.id); };
  held.hold();

  const auto started = std::chrono::steady_clock::now();
  mouse(view, QEvent::MouseButtonPress, {50, 50});
  mouse(view, QEvent::MouseMove, {60, 60});
  view.performVerb(Verb::open);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(drags, 0);
  EXPECT_EQ(refusals, std::vector<std::string>{"원본을 확인할 수 없어 내보내지 않았습니다 — 항목은 선반에 남겨 두었습니다."});
  EXPECT_TRUE(workspace.opened().empty());
  EXPECT_EQ(statuses, std::vector<std::string>{"원본을 확인할 수 없어 작업하지 않았습니다 — 항목은 선반에 남겨 두었습니다."});
  EXPECT_EQ(published, ShelfSourceState::unverifiable);
  // Two checks, each waiting at most its bound.
  EXPECT_GE(took, 2 * BoundedFileCheck::bound);
  EXPECT_LT(took, 2 * BoundedFileCheck::bound + busyMachineLimit);
  EXPECT_EQ(held.guiThreadCalls(), 0);

  // The folder answers again: the same verb goes ahead.
  held.release();
  statuses.clear();
  view.performVerb(Verb::open);
  EXPECT_EQ(workspace.opened(), std::vector<std::string>{"/home/u/a.txt"});
  EXPECT_TRUE(statuses.empty());
}

TEST_F(BoundedChecks, ADragOutOfAPinnedEntryOnAHungFolderWaitsOnceForBothItsChecks) {
  const ShelfEntry entry = fileEntry("/home/u/a.txt", ShelfSourceState::verified, Date(1000));
  ShelfFileRowView row(ShelfItem{entry}, TransferOperation::auto_, true, nullptr, services);
  row.resize(180, 112);
  row.show();
  ShelfItemView& view = row.itemView();
  int drags = 0;
  int refusals = 0;
  view.runDrag = [&](std::unique_ptr<QMimeData>, Qt::DropActions) {
    ++drags;
    return Qt::CopyAction;
  };
  view.onSourceIdentityRefusal = [&](const ShelfItemView::Items&, const ShelfDragIdentityRefusal&) { ++refusals; };
  // As the shelf does: the pinned entries are followed to where a move took them first.
  view.itemsToDrag = [&](const ShelfItem& pressed) {
    (void)BoundedFileCheck::lookAt({{entry.id, *entry.reference}}, held, bookmarks, BoundedFileCheck::Follow::moves,
                                   BoundedFileCheck::Probe::nothing);
    return ShelfItemView::Items{pressed};
  };
  held.hold();

  const auto started = std::chrono::steady_clock::now();
  mouse(view, QEvent::MouseButtonPress, {50, 50});
  mouse(view, QEvent::MouseMove, {60, 60});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(drags, 0);
  EXPECT_EQ(refusals, 1);
  // One wait of the bound, not one for each check.
  EXPECT_GE(took, BoundedFileCheck::bound);
  EXPECT_LT(took, 2 * BoundedFileCheck::bound);
}

TEST_F(BoundedChecks, FileActionsOnAHungFolderKeepTheCheckThreadsWithinTheirBound) {
  std::vector<ShelfEntry> entries;
  for (int i = 0; i < 3; ++i) entries.push_back(fileEntry("/home/u/hung-" + std::to_string(i) + ".txt"));
  held.hold();
  int refused = 0;
  // Thirty actions, each with a short wait: a check of a file still waiting is joined, so the
  // threads and the work left on the folder do not grow with them.
  for (int action = 0; action < 30; ++action) {
    const ShelfEntry& entry = entries[action % entries.size()];
    const auto looks = BoundedFileCheck::lookAt({{entry.id, *entry.reference}}, held, bookmarks,
                                                BoundedFileCheck::Follow::moves, BoundedFileCheck::Probe::place, 5ms);
    if (looks.front().probed.is<FileProbeResult::Unavailable>()) ++refused;
  }
  EXPECT_EQ(refused, 30);
  EXPECT_EQ(BoundedFileCheck::running(), 3);
  EXPECT_LE(BoundedFileCheck::threadCount(), 4u);

  // Checks of as many other files as the user likes: the threads stay as few, and what cannot
  // even wait is refused at once.
  for (int i = 0; i < 40; ++i) {
    const ShelfEntry other = fileEntry("/home/u/other-" + std::to_string(i) + ".txt");
    (void)BoundedFileCheck::identityCandidates({other}, heldProbe, 1ms);
  }
  EXPECT_LE(BoundedFileCheck::running(), 16);
  EXPECT_LE(BoundedFileCheck::threadCount(), 4u);

  // The folder answers again: the checks end, and the next one finds the file.
  held.release();
  const auto deadline = std::chrono::steady_clock::now() + busyMachineLimit;
  while (BoundedFileCheck::running() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  const auto looks = BoundedFileCheck::lookAt({{entries[0].id, *entries[0].reference}}, held, bookmarks,
                                              BoundedFileCheck::Follow::nothing, BoundedFileCheck::Probe::place);
  EXPECT_TRUE(looks.front().probed.is<FileProbeResult::Present>());
}

TEST_F(BoundedChecks, ChecksWithinOneWaitShareItsDeadline) {
  const ShelfEntry first = fileEntry("/home/u/first.txt");
  const ShelfEntry second = fileEntry("/home/u/second.txt");
  held.hold();
  const auto started = std::chrono::steady_clock::now();
  {
    const BoundedFileCheck::OneWait oneWait(100ms);
    EXPECT_EQ(BoundedFileCheck::within(1s, [] { return 1; }, "nothing held"), std::optional<int>(1));
    (void)BoundedFileCheck::identityCandidates({first}, heldProbe);
    // Nested: the outer wait still decides.
    const BoundedFileCheck::OneWait inner(10s);
    const auto candidates = BoundedFileCheck::identityCandidates({second}, heldProbe);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_TRUE(candidates[0].probeResult.is<FileProbeResult::Unavailable>());
  }
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 100ms);
  EXPECT_LT(took, busyMachineLimit);
  // After it, each check has its own bound again.
  const auto alone = std::chrono::steady_clock::now();
  (void)BoundedFileCheck::identityCandidates({second}, heldProbe, 50ms);
  EXPECT_GE(std::chrono::steady_clock::now() - alone, 50ms);
}

}  // namespace
