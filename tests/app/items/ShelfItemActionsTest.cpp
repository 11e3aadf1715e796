#include "ShelfItemFixtures.h"

#include "app/items/ShelfFileRowView.h"
#include "app/items/ShelfItemInfoPopover.h"
#include "app/items/ShelfItemView.h"
#include "core/model/FinderColorTag.h"
#include "tests/support/ProcessEventsUntil.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

using namespace trovane;
using namespace trovane::testing;

namespace {

using Verb = ShelfItemContextMenuPresentation::Verb;

// Sets the user's locale setting for one test and puts the old one back.
class UserLocaleSetting {
 public:
  explicit UserLocaleSetting(const char* value) {
    if (const char* old = std::getenv("LC_ALL")) previous_ = old;
    ::setenv("LC_ALL", value, 1);
  }
  ~UserLocaleSetting() {
    if (previous_) ::setenv("LC_ALL", previous_->c_str(), 1);
    else ::unsetenv("LC_ALL");
  }
  UserLocaleSetting(const UserLocaleSetting&) = delete;
  UserLocaleSetting& operator=(const UserLocaleSetting&) = delete;

 private:
  std::optional<std::string> previous_;
};

class ItemActions : public ShelfItemTest {
 protected:
  void TearDown() override {
    // Popovers read their files on threads of their own, from the fakes that go with the test.
    waitForInfoReadsToEnd();
    // Popovers are windows of their own.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (dynamic_cast<ShelfItemInfoPopover*>(window)) delete window;
    }
    ShelfItemTest::TearDown();
  }

  // Only for the fixture's end: a read lowers the count before its answer reaches the popover.
  static void waitForInfoReadsToEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ShelfItemInfoPopover::backgroundReadCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
  }

  std::unique_ptr<ShelfFileRowView> row(const ShelfEntry& entry) {
    auto made = std::make_unique<ShelfFileRowView>(ShelfItem{entry}, TransferOperation::auto_, false, nullptr, services);
    made->resize(180, 112);
    made->show();
    made->itemView().onStatus = [this](const std::string& text) { statuses.push_back(text); };
    made->itemView().onSourceStatesObserved = [this](const std::map<Uuid, ShelfSourceState>& states) {
      observed.push_back(states);
    };
    return made;
  }
  // A tagged file the fake tag store knows.
  ShelfEntry taggedFile(const std::string& path, std::vector<std::string> names = {}) {
    ShelfEntry entry = fileEntry(path);
    tags.addFile(path);
    if (!names.empty()) tags.setTagNames(path, names);
    return entry;
  }
  // The file's place now holds a file written anew by a safe save: same creation date, new file
  // number, a later change.
  void rewriteInPlace(const std::string& path) {
    const FileAttributes before = fileSystem.attributesOfItem(path);
    fileSystem.removeItem(path);
    FileAttributes& after = fileSystem.createFile(path, 200);
    after.creationDate = before.creationDate;
    after.modificationDate = before.modificationDate->addingSeconds(60);
  }
  void replace(const std::string& path) {
    fileSystem.removeItem(path);
    fileSystem.createFile(path, 200).creationDate = Date(424242);
  }

  std::vector<std::string> statuses;
  std::vector<std::map<Uuid, ShelfSourceState>> observed;
};

TEST_F(ItemActions, AVerbNeverTouchesADifferentFileAtTheSamePlace) {
  // Unpinned, so the shelf's resolver hands the entry back unchanged.
  const ShelfEntry entry = fileEntry("/home/u/a.txt");
  auto made = row(entry);
  made->itemView().resolveItemForFileAction = [](const ShelfItem& item, FileActionIdentityRequirement) {
    return std::optional<ShelfItem>(item);
  };
  replace("/home/u/a.txt");
  for (const Verb verb : {Verb::open, Verb::revealInFinder, Verb::quickLook, Verb::getInfo}) {
    made->itemView().performVerb(verb);
  }
  EXPECT_TRUE(workspace.opened().empty());
  EXPECT_TRUE(workspace.revealed().empty());
  EXPECT_EQ(made->itemView().infoPopover(), nullptr);
  ASSERT_EQ(statuses.size(), 4u);
  EXPECT_EQ(statuses[0], "같은 자리에 다른 파일이 있어 작업하지 않았습니다 — 원본을 확인하십시오.");
  EXPECT_EQ(observed[0], (std::map<Uuid, ShelfSourceState>{{entry.id, ShelfSourceState::replaced}}));
}

TEST_F(ItemActions, AFileRewrittenInPlaceOpensButIsNotTagged) {
  const ShelfEntry entry = taggedFile("/home/u/a.txt");
  auto made = row(entry);
  rewriteInPlace("/home/u/a.txt");
  made->itemView().performVerb(Verb::open);
  EXPECT_EQ(workspace.opened(), std::vector<std::string>{"/home/u/a.txt"});
  EXPECT_TRUE(statuses.empty());
  made->itemView().chooseTag(FinderColorTag::red);
  EXPECT_TRUE(tags.tagNames("/home/u/a.txt").empty());
  EXPECT_EQ(statuses, std::vector<std::string>{"같은 자리에 다른 파일이 있어 작업하지 않았습니다 — 원본을 확인하십시오."});
  EXPECT_EQ(observed.back().at(entry.id), ShelfSourceState::replaced);
}

TEST_F(ItemActions, AnEntryWithAFileThatWasNeverCapturedIsRefused) {
  ShelfEntry entry = fileEntry("/home/u/one.txt");
  fileSystem.createFile("/home/u/two.txt", 10);
  workspace.addFile("/home/u/two.txt", {"Document", "text-x-generic"});
  entry.snapshot.items.push_back(PasteboardSnapshot(url("/home/u/two.txt")).items.front());
  auto made = row(entry);
  made->itemView().performVerb(Verb::open);
  EXPECT_TRUE(workspace.opened().empty());
  EXPECT_EQ(statuses.size(), 1u);
}

TEST_F(ItemActions, ATagIsAddedWhereItLacksAndRemovedWhenAllCarryIt) {
  const std::string red = tagName(FinderColorTag::red);
  ShelfEntry entry = taggedFile("/home/u/a.txt", {red});
  taggedFile("/home/u/b.txt");
  entry.snapshot.items.push_back(PasteboardSnapshot(url("/home/u/b.txt")).items.front());
  auto made = row(entry);
  // Checked only when every file carries the colour.
  const auto checked = [&](FinderColorTag tag) {
    QWidget parent;
    QMenu* submenu = made->itemView().buildTagSubmenu(entry.snapshot.fileURLs(), &parent);
    return submenu->actions().at(static_cast<int>(tag))->isChecked();
  };
  EXPECT_FALSE(checked(FinderColorTag::red));
  made->itemView().applyTag(FinderColorTag::red, entry.snapshot.fileURLs());
  EXPECT_EQ(tags.tagNames("/home/u/a.txt"), std::vector<std::string>{red});
  EXPECT_EQ(tags.tagNames("/home/u/b.txt"), std::vector<std::string>{red});
  EXPECT_TRUE(checked(FinderColorTag::red));
  made->itemView().applyTag(FinderColorTag::red, entry.snapshot.fileURLs());
  EXPECT_TRUE(tags.tagNames("/home/u/a.txt").empty());
  EXPECT_TRUE(tags.tagNames("/home/u/b.txt").empty());

  QWidget parent;
  QMenu* submenu = made->itemView().buildTagSubmenu(entry.snapshot.fileURLs(), &parent);
  QStringList titles;
  for (const QAction* action : submenu->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{"빨강", "주황", "노랑", "초록", "파랑", "보라", "회색"}));
}

// The tags are read and written off the GUI thread: the menu shows no colour until the files
// have answered, the outcome is told only then, and an answer that comes after the menu or the
// tile went is dropped.
TEST_F(ItemActions, ColoursAreShownAndChangedOnlyOnceTheFilesHaveAnswered) {
  struct Held {
    std::function<void()> work;
    std::function<void()> then;
  };
  std::vector<Held> held;
  services.fileWork = [&held](std::function<void()> work, std::function<void()> then) {
    held.push_back({std::move(work), std::move(then)});
  };
  const auto answer = [&held] {
    auto now = std::move(held);
    held.clear();
    for (auto& each : now) {
      each.work();
      each.then();
    }
  };
  const std::string red = tagName(FinderColorTag::red);
  ShelfEntry entry = taggedFile("/home/u/a.txt", {red});
  fileEntry("/home/u/b.txt");  // unknown to the tag store: writing fails
  entry.snapshot.items.push_back(PasteboardSnapshot(url("/home/u/b.txt")).items.front());
  const ShelfEntry alone = taggedFile("/home/u/c.txt", {red});
  auto made = row(alone);

  QWidget parent;
  QMenu* submenu = made->itemView().buildTagSubmenu(alone.snapshot.fileURLs(), &parent);
  QAction* redAction = submenu->actions().at(static_cast<int>(FinderColorTag::red));
  EXPECT_FALSE(redAction->isChecked()) << "shown before the file answered";
  ASSERT_EQ(held.size(), 1u);
  answer();
  EXPECT_TRUE(redAction->isChecked());

  // A menu gone before the answer is left alone.
  QMenu* gone = made->itemView().buildTagSubmenu(alone.snapshot.fileURLs(), &parent);
  delete gone;
  answer();

  made->itemView().applyTag(FinderColorTag::blue, entry.snapshot.fileURLs());
  EXPECT_EQ(tags.tagNames("/home/u/a.txt"), std::vector<std::string>{red});
  EXPECT_TRUE(statuses.empty());
  answer();
  EXPECT_EQ(tags.tagNames("/home/u/a.txt"), (std::vector<std::string>{red, tagName(FinderColorTag::blue)}));
  EXPECT_EQ(statuses, std::vector<std::string>{"태그를 바꾸지 못했습니다"});

  // The tile goes while its write is under way: the write is done, nothing is told.
  made->itemView().applyTag(FinderColorTag::green, alone.snapshot.fileURLs());
  made.reset();
  answer();
  EXPECT_EQ(tags.tagNames("/home/u/c.txt"), (std::vector<std::string>{red, tagName(FinderColorTag::green)}));
  EXPECT_EQ(statuses.size(), 1u);
}

TEST_F(ItemActions, AFailedTagWriteIsLoggedPerFileAndReportedOnce) {
  ShelfEntry entry = taggedFile("/home/u/a.txt");
  fileEntry("/home/u/b.txt");  // unknown to the tag store: reading and writing fail
  taggedFile("/home/u/c.txt");
  for (const char* path : {"/home/u/b.txt", "/home/u/c.txt"}) entry.snapshot.items.push_back(PasteboardSnapshot(url(path)).items.front());
  auto made = row(entry);
  made->itemView().applyTag(FinderColorTag::blue, entry.snapshot.fileURLs());
  const std::string blue = tagName(FinderColorTag::blue);
  EXPECT_EQ(tags.tagNames("/home/u/a.txt"), std::vector<std::string>{blue});
  EXPECT_EQ(tags.tagNames("/home/u/c.txt"), std::vector<std::string>{blue});
  EXPECT_EQ(statuses, std::vector<std::string>{"태그를 바꾸지 못했습니다"});
  const auto lines = logger.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::error);
  EXPECT_EQ(lines[0].text.rfind("Finder tag write failed. errorDomain=", 0), 0u) << lines[0].text;
}

TEST_F(ItemActions, ChoosingATagFromTheMenuWritesToTheReverifiedFiles) {
  const ShelfEntry entry = taggedFile("/home/u/a.txt");
  auto made = row(entry);
  made->itemView().presentMenu = [](QMenu& menu, const QPoint&) {
    for (QAction* action : menu.actions()) {
      if (action->menu()) return action->menu()->actions().at(3);
    }
    return static_cast<QAction*>(nullptr);
  };
  contextMenu(made->itemView(), {40, 40});
  EXPECT_EQ(tags.tagNames("/home/u/a.txt"), std::vector<std::string>{tagName(FinderColorTag::green)});
}

TEST_F(ItemActions, TheInfoPopoverShowsTheFirstFile) {
  const UserLocaleSetting british("en_GB.UTF-8");
  ShelfEntry entry = fileEntry("/home/u/docs/report.pdf");
  FileAttributes& attributes = fileSystem.createFile("/home/u/docs/report.pdf", 1234567);
  attributes.creationDate = Date::fromUnixSeconds(1765855200);      // 2025-12-16 03:20 UTC
  attributes.modificationDate = Date::fromUnixSeconds(1765858800);  // an hour later
  entry.reference->capturedIdentity = FileIdentity::capture(url("/home/u/docs/report.pdf"), fileSystem);
  fileEntry("/home/u/docs/second.txt");
  entry.snapshot.items.push_back(PasteboardSnapshot(url("/home/u/docs/second.txt")).items.front());
  workspace.addFile("/home/u/docs/report.pdf", {"PDF document", "application-pdf"});
  // The second file was never captured: only an entry whose files all check out is shown.
  auto refused = row(entry);
  refused->itemView().performVerb(Verb::getInfo);
  EXPECT_EQ(refused->itemView().infoPopover(), nullptr);

  const auto shown = ShelfItemInfoPopover::presentation(url("/home/u/docs/report.pdf"), services);
  EXPECT_EQ(shown.name, "report.pdf");
  EXPECT_EQ(shown.kind, "PDF document");
  EXPECT_EQ(shown.size, "1.2 MB");
  EXPECT_EQ(shown.location, "/home/u/docs");
  ASSERT_TRUE(shown.created.has_value());
  EXPECT_NE(shown.created->find("2025. 12. 16."), std::string::npos) << *shown.created;
  // English follows the user's English locale; Korean keeps the Korean one whatever the region.
  AppLocalization::configure(AppLanguage::english);
  EXPECT_NE(ShelfItemInfoPopover::presentation(url("/home/u/docs/report.pdf"), services).created->find("16 Dec 2025"),
            std::string::npos);
  {
    const UserLocaleSetting german("de_DE.UTF-8");
    EXPECT_NE(ShelfItemInfoPopover::presentation(url("/home/u/docs/report.pdf"), services).created->find("Dec 16, 2025"),
              std::string::npos);
  }

  // Unreadable attributes leave the name, the kind and the folder.
  const auto missing = ShelfItemInfoPopover::presentation(url("/home/u/docs/gone.pdf"), services);
  EXPECT_EQ(missing.rows().size(), 2u);
}

// The popover comes up at once with what the entry's capture found, without its kind, and the
// file's own facts, read off the GUI thread, take their place when they arrive.
TEST_F(ItemActions, TheInfoPopoverShowsTheCapturedFactsAtOnceAndTheFilesOwnOnceRead) {
  const UserLocaleSetting british("en_GB.UTF-8");
  AppLocalization::configure(AppLanguage::english);
  FileAttributes& attributes = fileSystem.createFile("/home/u/docs/report.pdf", 1234567);
  attributes.creationDate = Date::fromUnixSeconds(1765855200);
  attributes.modificationDate = Date::fromUnixSeconds(1765858800);
  const ShelfEntry entry = fileEntry("/home/u/docs/report.pdf");
  workspace.addFile("/home/u/docs/report.pdf", {"PDF document", "application-pdf"});
  // Rewritten in place after the capture, as an editor's safe save does: larger, a day later.
  rewriteInPlace("/home/u/docs/report.pdf");
  auto made = row(entry);
  made->itemView().performVerb(Verb::getInfo);
  QPointer<ShelfItemInfoPopover> popover = made->itemView().infoPopover();
  ASSERT_FALSE(popover.isNull());
  EXPECT_TRUE(popover->isVisible());
  // Before the read has answered (its answer is a queued call): the captured facts.
  const auto captured = popover->shownPresentation();
  EXPECT_EQ(captured.name, "report.pdf");
  EXPECT_EQ(captured.kind, std::nullopt);
  EXPECT_EQ(captured.size, "1.2 MB");
  EXPECT_EQ(captured.location, "/home/u/docs");
  ASSERT_TRUE(captured.created.has_value());
  EXPECT_NE(captured.created->find("16 Dec 2025"), std::string::npos) << *captured.created;

  // The file's own facts, once they are shown.
  ASSERT_TRUE(processEventsUntil([&] { return popover.isNull() || popover->shownPresentation() != captured; }, 10000));
  ASSERT_FALSE(popover.isNull());
  const auto read = popover->shownPresentation();
  EXPECT_EQ(read.name, "report.pdf");
  EXPECT_EQ(read.kind, "PDF document");
  EXPECT_EQ(read.size, "200 bytes");
  EXPECT_EQ(read.created, captured.created);
  EXPECT_NE(read.modified, captured.modified);
  // Without a captured identity only the name and the folder are known.
  EXPECT_EQ(ShelfItemInfoPopover::capturedPresentation(url("/home/u/docs/report.pdf"), std::nullopt).rows().size(), 2u);
}

TEST_F(ItemActions, ASecondInfoPopoverClosesTheFirst) {
  const ShelfEntry entry = fileEntry("/home/u/a.txt");
  auto made = row(entry);
  made->itemView().performVerb(Verb::getInfo);
  QPointer<ShelfItemInfoPopover> first = made->itemView().infoPopover();
  ASSERT_FALSE(first.isNull());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->shownPresentation().name, "a.txt");
  made->itemView().performVerb(Verb::getInfo);
  QPointer<ShelfItemInfoPopover> second = made->itemView().infoPopover();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_TRUE(second->isVisible());
  // The tile going closes its popover.
  made.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(second.isNull());
}

TEST(ShelfItemInfoPopoverSize, CountsInPowersOfAThousandInTheInterfaceLanguage) {
  const UserLocaleSetting american("en_US.UTF-8");
  {
    const AppLocalization::OverrideLanguage english(AppLanguage::english);
    EXPECT_EQ(ShelfItemInfoPopover::formattedSize(0), "0 bytes");
    EXPECT_EQ(ShelfItemInfoPopover::formattedSize(999), "999 bytes");
    EXPECT_EQ(ShelfItemInfoPopover::formattedSize(1000), "1 KB");
    EXPECT_EQ(ShelfItemInfoPopover::formattedSize(1'234'567), "1.2 MB");
  }
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  EXPECT_EQ(ShelfItemInfoPopover::formattedSize(999), "999바이트");
  EXPECT_EQ(ShelfItemInfoPopover::formattedSize(2'500'000'000), "2.5 GB");
}

}  // namespace
