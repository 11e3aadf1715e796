/*
 * Holds the Qt preview panel to the shared panel contract, then checks what it puts on screen for
 * images, text and other items. A test writes files to a temporary folder, hands their paths to
 * the panel, shows it and waits until it stops loading. It then looks up the panel's child widgets
 * by object name and compares their content. Reading may finish later than the call that asked for
 * it, so content is checked after a wait, while the counter and the current item can be checked at
 * once.
 */
#include "tests/platform/PreviewPanelContract.h"

#include "platform/qt/QtPreviewPanel.h"
#include "tests/support/TemporaryFolder.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <fstream>

namespace trovane {
namespace {

using testing::TemporaryFolder;

// Counts the panel's openings as the window system sees them.
class ShowCounter : public QObject {
 public:
  int shows = 0;

 protected:
  // The event is counted and then passed to the base class, which returns false, so the panel
  // still receives it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shows;
    return QObject::eventFilter(watched, event);
  }
};

// Supplies the contract suite with a fresh probe through make(), so the suite can drive a Qt panel
// without naming Qt types.
struct QtPreviewPanelFactory {
  class Probe final : public contract::PreviewPanelProbe {
   public:
    Probe() { panel_.installEventFilter(&counter_); }
    PreviewPanel& panel() override { return panel_; }
    std::string file(const std::string& name) override {
      // The stream is a temporary and closes at the end of this statement, so the text is on disk
      // before the path is returned.
      std::ofstream(folder_ / name) << "text of " << name << "\n";
      return folder_ / name;
    }
    // Real key events are sent, so the panel's own key handling is tested along with the stepping.
    // A direction of zero or less presses Left.
    void step(int direction) override { QTest::keyClick(&panel_, direction > 0 ? Qt::Key_Right : Qt::Key_Left); }
    void dismiss() override { QTest::keyClick(&panel_, Qt::Key_Escape); }
    int openings() override { return counter_.shows; }

   private:
    // Members are destroyed in reverse order: the panel goes first, while its event filter and the
    // folder with its files still exist.
    TemporaryFolder folder_;
    ShowCounter counter_;
    QtPreviewPanel panel_;
  };
  static std::string unavailable() { return {}; }
  static std::unique_ptr<contract::PreviewPanelProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, PreviewPanelContract, QtPreviewPanelFactory);

class QtPreviewPanelTest : public ::testing::Test {
 protected:
  // The fixed size makes the scaling tests predictable: a picture 1600 wide must shrink, while one
  // of 40 by 30 has room to spare.
  QtPreviewPanelTest() { panel.resize(720, 540); }

  std::string image(const std::string& name, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    EXPECT_TRUE(picture.save(QString::fromStdString(folder / name), "PNG"));
    return folder / name;
  }
  std::string file(const std::string& name, const std::string& content) {
    // Binary mode writes the bytes as given, which matters to tests that count them.
    std::ofstream(folder / name, std::ios::binary) << content;
    return folder / name;
  }
  // Shows the paths and waits until the first one is on screen.
  void present(std::vector<std::string> paths) {
    // Items are set before the panel is shown, so it opens with the first path as its current
    // item.
    panel.setItems(std::move(paths));
    panel.show();
    settle();
  }
  // The wait runs the event loop, which lets answers from background reads arrive. A timeout fails
  // the test but returns from this helper alone, so the caller's next lines still run.
  void settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isLoading(); }, 5000)); }
  // The panel keeps its kinds of content as pages of one stack; the current page tells which kind
  // is on screen.
  QWidget* page() const { return panel.findChild<QStackedWidget*>()->currentWidget(); }
  template <typename Widget>
  Widget* part(const char* name) const {
    // Returns null when no child has this type and object name, so the names used in the tests
    // must match those the panel sets.
    return panel.findChild<Widget*>(QString::fromLatin1(name));
  }

  // Declared before the panel so that it outlives it; the files stay in place until the panel is
  // gone.
  TemporaryFolder folder;
  QtPreviewPanel panel;
};

TEST_F(QtPreviewPanelTest, ImagesAreScaledDownToFitAndNeverUp) {
  present({image("wide.png", {1600, 400}), image("icon.png", {40, 30})});
  auto* view = part<QLabel>("previewImage");
  ASSERT_EQ(page(), view);
  const QSize wide = view->pixmap().size();
  // The picture is four times as wide as high, so the width sets the scale: in a room 700 wide it
  // would come out at 700 by 175. The checks allow for rounding, with a width less than two pixels
  // short and a ratio within 0.05 of 4.
  EXPECT_LE(wide.width(), view->contentsRect().width());
  EXPECT_LE(wide.height(), view->contentsRect().height());
  EXPECT_GT(wide.width(), view->contentsRect().width() - 2) << "the wide side fills the room";
  EXPECT_NEAR(double(wide.width()) / wide.height(), 4.0, 0.05);

  panel.step(+1);
  settle();
  // The same label is reused for the next image, which must keep its own size instead of being
  // stretched.
  EXPECT_EQ(view->pixmap().size(), QSize(40, 30));
}

TEST_F(QtPreviewPanelTest, ATextFileShowsItsHeadReadOnly) {
  // A Korean character (three bytes) straddles the end of the head.
  const std::string head(QtPreviewPanel::textHeadByteCount - 1, 'a');
  // The head has room for one more byte after the run of "a", but the next character needs three.
  // The second file is shorter than the head and covers the uncut case.
  present({file("notes.txt", head + "선반 tail that is not read"), file("short.md", "# 선반\nfirst lines\n")});
  auto* view = part<QPlainTextEdit>("previewText");
  ASSERT_EQ(page(), view);
  EXPECT_TRUE(view->isReadOnly());
  const QString shown = view->toPlainText();
  EXPECT_TRUE(shown.startsWith(QString::fromStdString(head.substr(0, 100))));
  EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter)) << "a cut character is left out, not mangled";
  EXPECT_FALSE(shown.contains(QStringLiteral("tail")));
  // The ellipsis marks a cut text; the short file below must appear exactly as written, without
  // one.
  EXPECT_TRUE(shown.endsWith(QStringLiteral("…")));

  panel.step(+1);
  settle();
  EXPECT_EQ(view->toPlainText(), QStringLiteral("# 선반\nfirst lines\n"));
}

TEST_F(QtPreviewPanelTest, OtherItemsShowTheirIconNameKindAndSize) {
  // The size is chosen for its display: 2500 bytes must show up as text containing "2.5", which
  // the loop looks for.
  const std::string archive = file("data.bin", std::string(2500, '\0'));
  std::filesystem::create_directory(folder.path() / "Photos");
  const std::string gone = file("gone.pdf", "%PDF");
  present({archive, folder / "Photos", gone});
  // Removed after the items were set but before the panel steps to it, so its page has to be built
  // for a path that no longer exists.
  std::filesystem::remove(gone);

  const struct {
    const char* name;
    QString shownName;
    bool hasSize;
  } cases[] = {
      {"a file of no previewable kind", "data.bin", true},
      {"a folder", "Photos", false},
      {"a file that went away after it was listed", "gone.pdf", false},
  };
  // The rows must stand in the order of the items, because each pass checks the current item and
  // then steps to the next.
  for (const auto& c : cases) {
    // The icon label sits inside its page together with the name and details, so its parent is
    // compared with the current page.
    ASSERT_EQ(page(), part<QLabel>("previewIcon")->parentWidget()) << c.name;
    EXPECT_EQ(part<QLabel>("previewName")->text(), c.shownName) << c.name;
    EXPECT_EQ(panel.windowTitle(), c.shownName) << c.name;
    EXPECT_FALSE(part<QLabel>("previewIcon")->pixmap().isNull()) << c.name;
    EXPECT_EQ(part<QLabel>("previewDetails")->text().contains(QStringLiteral("2.5")), c.hasSize) << c.name;
    panel.step(+1);
    settle();
  }
}

// With every reader held (or no thread to read on), an image is shown by its icon and name at
// once, never left loading; once a reader is free again the next one shows as it is.
TEST_F(QtPreviewPanelTest, AReadThatCannotStartShowsTheNameAloneAndLaterReadsWork) {
  bool readersFree = false;
  // Replaces the panel's way of starting a read. Returning false means that the read could not
  // start; otherwise it runs here, on the calling thread, before true is returned. The flag is
  // captured by reference so the test can switch it later.
  panel.readInBackground = [&](std::function<void()> read) {
    if (!readersFree) return false;
    read();
    return true;
  };
  present({image("held.png", {40, 30}), image("later.png", {40, 30})});
  ASSERT_EQ(page(), part<QLabel>("previewIcon")->parentWidget());
  EXPECT_EQ(part<QLabel>("previewName")->text(), QStringLiteral("held.png"));
  EXPECT_FALSE(part<QLabel>("previewIcon")->pixmap().isNull());

  readersFree = true;
  panel.step(+1);
  settle();
  EXPECT_EQ(page(), part<QLabel>("previewImage"));
  EXPECT_EQ(part<QLabel>("previewImage")->pixmap().size(), QSize(40, 30));
}

TEST_F(QtPreviewPanelTest, TheButtonsStepAndSpaceCloses) {
  present({file("a.txt", "a"), file("b.txt", "b"), file("c.txt", "c")});
  auto* previous = part<QToolButton>("previewPrevious");
  auto* next = part<QToolButton>("previewNext");
  auto* counter = part<QLabel>("previewCounter");
  EXPECT_EQ(counter->text(), QStringLiteral("1 / 3"));
  EXPECT_FALSE(previous->isEnabled());

  // There is no wait between the clicks: the position and the buttons follow the current item, not
  // the finished read.
  next->click();
  next->click();
  EXPECT_EQ(counter->text(), QStringLiteral("3 / 3"));
  EXPECT_FALSE(next->isEnabled());
  previous->click();
  EXPECT_EQ(panel.currentItem(), folder / "b.txt");
  // The text does depend on the read, so this check has to wait.
  settle();
  EXPECT_EQ(part<QPlainTextEdit>("previewText")->toPlainText(), QStringLiteral("b"));

  QTest::keyClick(&panel, Qt::Key_Space);
  EXPECT_FALSE(panel.isVisible());

  // A single item needs no stepping.
  present({file("only.txt", "only")});
  // The same panel is opened again after closing, so the buttons and counter left from three items
  // must be put away.
  EXPECT_FALSE(next->isVisible());
  EXPECT_TRUE(counter->text().isEmpty());
}

TEST_F(QtPreviewPanelTest, WhatIsShownIsAlwaysTheCurrentItem) {
  // Noise makes the picture slow to decode, so its answer comes well after the note's.
  QImage noise(2400, 2400, QImage::Format_RGB32);
  // A fixed seed gives the same picture on every run.
  std::uint32_t seed = 12345;
  for (int y = 0; y < noise.height(); ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(noise.scanLine(y));
    // Each pixel is the next value of a simple generator. The unsigned product wraps around at 32
    // bits, which is well defined, and the result is carried on as the next seed.
    for (int x = 0; x < noise.width(); ++x) line[x] = seed = seed * 1664525u + 1013904223u;
  }
  const std::string picture = folder / "big.png";
  ASSERT_TRUE(noise.save(QString::fromStdString(picture), "PNG", 100));
  const std::string note = file("note.txt", "the note");
  // The shared present() helper is not used because it would wait for the picture, and the test
  // needs to step away while that read may still be running.
  panel.setItems({picture, note});
  panel.show();
  // The user moves on before the picture is read: its late answer must not be shown.
  panel.step(+1);
  settle();
  // Let every read finish and its answer arrive.
  ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
  // Finished reads hand their answers over through the event loop, so it has to run once more
  // before the checks can catch a late one.
  QCoreApplication::processEvents();
  EXPECT_EQ(page(), part<QPlainTextEdit>("previewText"));
  // An empty pixmap shows that the late picture was dropped altogether, not just placed on a page
  // that is hidden.
  EXPECT_TRUE(part<QLabel>("previewImage")->pixmap().isNull());
  EXPECT_EQ(part<QPlainTextEdit>("previewText")->toPlainText(), QStringLiteral("the note"));
}

}  // namespace
}  // namespace trovane
