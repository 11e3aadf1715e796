#include "app/items/ShelfItemServices.h"
#include "app/items/ShelfQuickLookPresenter.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakePreviewPanel.h"
#include "platform/qt/QtPreviewPanel.h"
#include "tests/support/TemporaryFolder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <fstream>

namespace trovane {
namespace {

Url file(const std::string& path) { return *Url::fileUrl(path); }

class QuickLookPresenter : public ::testing::Test {
 protected:
  QuickLookPresenter() {
    for (const char* path : {"/home/u/a.png", "/home/u/b.txt", "/home/u/c.pdf"}) fileSystem.createFile(path, 10);
  }

  FakeFileSystem fileSystem;
  FakePreviewPanel panel;
  ShelfQuickLookPresenter presenter{fileSystem, [this] { return &panel; }};
};

TEST_F(QuickLookPresenter, PreviewsTheFilesThatStillExistInTheirOrder) {
  fileSystem.removeItem("/home/u/b.txt");
  presenter.present({file("/home/u/a.png"), file("/home/u/b.txt"), *Url::parse("https://example.com/c.pdf"),
                     file("/home/u/c.pdf")});
  EXPECT_EQ(presenter.urls(), (std::vector<Url>{file("/home/u/a.png"), file("/home/u/c.pdf")}));
  EXPECT_EQ(panel.items(), (std::vector<std::string>{"/home/u/a.png", "/home/u/c.pdf"}));
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.currentItem(), "/home/u/a.png");
  EXPECT_EQ(panel.openings(), 1);
}

TEST_F(QuickLookPresenter, PresentingWhileOpenReplacesTheItemsInPlace) {
  presenter.present({file("/home/u/a.png")});
  presenter.present({file("/home/u/b.txt"), file("/home/u/c.pdf")});
  EXPECT_EQ(panel.currentItem(), "/home/u/b.txt");
  EXPECT_EQ(panel.openings(), 1);
  EXPECT_EQ(panel.reloads(), 1);

  // Closed by the user, the next presentation opens it again.
  panel.userCloses();
  presenter.present({file("/home/u/a.png")});
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.openings(), 2);
  EXPECT_EQ(panel.reloads(), 1);
}

TEST_F(QuickLookPresenter, OnlyMissingFilesChangeNothing) {
  presenter.present({file("/home/u/a.png")});
  presenter.present({file("/home/u/gone.png"), file("/home/u/also-gone.txt")});
  presenter.present({});
  EXPECT_EQ(presenter.urls(), std::vector<Url>{file("/home/u/a.png")});
  EXPECT_EQ(panel.items(), std::vector<std::string>{"/home/u/a.png"});
  EXPECT_EQ(panel.openings(), 1);
  EXPECT_EQ(panel.reloads(), 0);

  // Closed, a list of missing files does not open it either.
  panel.userCloses();
  presenter.present({file("/home/u/gone.png")});
  EXPECT_FALSE(panel.isVisible());
}

TEST_F(QuickLookPresenter, WithoutAPanelNothingHappens) {
  ShelfQuickLookPresenter without(fileSystem, [] { return static_cast<PreviewPanel*>(nullptr); });
  without.present({file("/home/u/a.png")});
  EXPECT_TRUE(without.urls().empty());
}

TEST(SharedQuickLookPresenter, TheItemViewsPreviewReachesTheSharedPreviewWindow) {
  testing::TemporaryFolder folder;
  const std::string path = folder / "report.txt";
  std::ofstream(path) << "report";

  ShelfItemServices{}.presentQuickLook({file(path)});

  EXPECT_EQ(ShelfQuickLookPresenter::shared().urls(), std::vector<Url>{file(path)});
  QtPreviewPanel* window = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* panel = qobject_cast<QtPreviewPanel*>(widget)) window = panel;
  }
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->currentItem(), path);
  window->close();
}

}  // namespace
}  // namespace trovane
