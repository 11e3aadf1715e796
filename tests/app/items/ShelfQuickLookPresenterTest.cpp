/*
 * Drives ShelfQuickLookPresenter with a list of URLs and checks what reaches its preview panel.
 * The presenter looks at the files asynchronously, so a test calls present(), then settle() to run
 * the event loop until nothing is pending, and then compares the presenter's urls() with the
 * items, openings and reloads counted by the fake panel. The fixture gives each test its own fake
 * file system and panel. The last test uses the process-wide presenter with a real file and a Qt
 * window instead, so it has to find and close that window itself.
 */
#include "app/items/ShelfQuickLookPresenter.h"
#include "core/model/LocalizedText.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakePreviewPanel.h"
#include "platform/qt/QtPreviewPanel.h"
#include "tests/support/TemporaryFolder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace trovane {
namespace {

// The result of fileUrl is dereferenced unchecked, so pass only paths it can turn into a URL.
Url file(const std::string& path) { return *Url::fileUrl(path); }

// Lets the presenter's looks at the files answer.
void settle(const ShelfQuickLookPresenter& presenter) {
  // The limit makes a look that never answers fail the test after ten seconds instead of hanging
  // the run. A steady clock keeps it independent of changes to the wall clock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (presenter.pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    // Answers arrive through this thread's event loop, so sleeping here would not help. Each pass
    // handles events for at most about 10 ms, then both loop conditions are checked again.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // A fatal assertion in a helper returns from the helper only; the calling test still runs its
  // remaining checks.
  ASSERT_EQ(presenter.pendingCount(), 0);
}

class QuickLookPresenter : public ::testing::Test {
 protected:
  QuickLookPresenter() {
    for (const char* path : {"/home/u/a.png", "/home/u/b.txt", "/home/u/c.pdf"}) fileSystem.createFile(path, 10);
  }

  // Declaration order matters: the presenter holds a reference to the file system and a callback
  // returning the panel, so both are declared first and destroyed after it.
  FakeFileSystem fileSystem;
  FakePreviewPanel panel;
  ShelfQuickLookPresenter presenter{fileSystem, [this] { return &panel; }};
};

TEST_F(QuickLookPresenter, PreviewsTheFilesThatStillExistInTheirOrder) {
  fileSystem.removeItem("/home/u/b.txt");
  // Four URLs go in and two come out: b.txt was removed above and the https address is not a file,
  // which leaves a.png and c.pdf in the order given.
  presenter.present({file("/home/u/a.png"), file("/home/u/b.txt"), *Url::parse("https://example.com/c.pdf"),
                     file("/home/u/c.pdf")});
  settle(presenter);
  EXPECT_EQ(presenter.urls(), (std::vector<Url>{file("/home/u/a.png"), file("/home/u/c.pdf")}));
  EXPECT_EQ(panel.items(), (std::vector<std::string>{"/home/u/a.png", "/home/u/c.pdf"}));
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.currentItem(), "/home/u/a.png");
  EXPECT_EQ(panel.openings(), 1);
}

TEST_F(QuickLookPresenter, PresentingWhileOpenReplacesTheItemsInPlace) {
  presenter.present({file("/home/u/a.png")});
  settle(presenter);
  presenter.present({file("/home/u/b.txt"), file("/home/u/c.pdf")});
  settle(presenter);
  EXPECT_EQ(panel.currentItem(), "/home/u/b.txt");
  EXPECT_EQ(panel.openings(), 1);
  EXPECT_EQ(panel.reloads(), 1);

  // Closed by the user, the next presentation opens it again.
  panel.userCloses();
  presenter.present({file("/home/u/a.png")});
  settle(presenter);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.openings(), 2);
  // Still 1 from the earlier replacement: showing a closed panel counts as an opening, not as a
  // reload.
  EXPECT_EQ(panel.reloads(), 1);
}

TEST_F(QuickLookPresenter, OnlyMissingFilesChangeNothing) {
  presenter.present({file("/home/u/a.png")});
  settle(presenter);
  presenter.present({file("/home/u/gone.png"), file("/home/u/also-gone.txt")});
  settle(presenter);
  // An empty list is the boundary case and is treated like a list whose files are all missing:
  // a.png stays on show.
  presenter.present({});
  settle(presenter);
  EXPECT_EQ(presenter.urls(), std::vector<Url>{file("/home/u/a.png")});
  EXPECT_EQ(panel.items(), std::vector<std::string>{"/home/u/a.png"});
  EXPECT_EQ(panel.openings(), 1);
  EXPECT_EQ(panel.reloads(), 0);

  // Closed, a list of missing files does not open it either.
  panel.userCloses();
  presenter.present({file("/home/u/gone.png")});
  settle(presenter);
  EXPECT_FALSE(panel.isVisible());
}

// Two presentations asked for before either has been looked at: only the later one reaches the
// panel, whichever look answers first.
TEST_F(QuickLookPresenter, OnlyTheLatestPresentationReachesThePanel) {
  presenter.present({file("/home/u/a.png")});
  presenter.present({file("/home/u/c.pdf")});
  // Nothing is shown before the looks answer: the GUI thread never looked at a file.
  EXPECT_FALSE(panel.isVisible());
  settle(presenter);
  EXPECT_EQ(presenter.urls(), std::vector<Url>{file("/home/u/c.pdf")});
  EXPECT_EQ(panel.items(), std::vector<std::string>{"/home/u/c.pdf"});
  EXPECT_EQ(panel.openings(), 1);
}

TEST_F(QuickLookPresenter, WithoutAPanelNothingHappens) {
  // a.png exists in this file system, so the empty result below comes from the null panel. The
  // cast gives the lambda a pointer return type instead of std::nullptr_t.
  ShelfQuickLookPresenter without(fileSystem, [] { return static_cast<PreviewPanel*>(nullptr); });
  without.present({file("/home/u/a.png")});
  settle(without);
  EXPECT_TRUE(without.urls().empty());
}

TEST(SharedQuickLookPresenter, TheProcesssPresenterShowsTheFileInThePreviewWindow) {
  testing::TemporaryFolder folder;
  const std::string path = folder / "report.txt";
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before the presenter looks at it.
  std::ofstream(path) << "report";

  ShelfQuickLookPresenter::shared().present({file(path)});
  settle(ShelfQuickLookPresenter::shared());

  EXPECT_EQ(ShelfQuickLookPresenter::shared().urls(), std::vector<Url>{file(path)});
  QtPreviewPanel* window = nullptr;
  // The window is not reachable through the calls used here, so it is picked out of the
  // application's top-level widgets by type.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* panel = qobject_cast<QtPreviewPanel*>(widget)) window = panel;
  }
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->currentItem(), path);
  // Its arrow buttons have names a screen reader can say.
  EXPECT_EQ(window->previousButton()->accessibleName().toStdString(), L("이전 항목"));
  EXPECT_EQ(window->nextButton()->accessibleName().toStdString(), L("다음 항목"));
  // The shared presenter outlives this test, so its window would stay on screen for later tests if
  // it were left open.
  window->close();
}

}  // namespace
}  // namespace trovane
