/*
 * Checks how artwork names turn into images, and how the two views that show artwork behave
 * towards the mouse, drops and assistive technology. The lookup tests build small bundle trees in
 * a temporary folder and register a fake bundle; drawings of different widths then tell which file
 * was picked. One test uses the bundle laid out by the build instead, to prove that the names in
 * use have files. The registered bundle is shared by the whole process, so whoever sets it must
 * clear it again.
 */
#include "app/items/ShelfArtworkLabel.h"
#include "app/items/ShelfBundleResources.h"
#include "app/items/ShelfDecorationImageView.h"
#include "core/model/AppLocalization.h"
#include "platform/fake/FakeBundle.h"
#include "platform/posix/InstalledBundle.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QWidget>

#include <fstream>
#include <string>

using namespace trovane;

namespace {

namespace fs = std::filesystem;
using trovane::testing::TemporaryFolder;

// A drawing that can be told apart from another by its natural size.
void writeSvg(const fs::path& file, int width) {
  // The folder must exist first, because an ofstream cannot create it and would fail silently. The
  // stream is a temporary, so the file is flushed and closed before the next statement looks for
  // it.
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"10\" "
                      << "viewBox=\"0 0 " << width << " 10\"><rect width=\"" << width << "\" height=\"10\"/></svg>";
}

class BundleLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The executables folder is derived from the prefix, so the prefix is set first. The loader
    // gets the bundle's address, which lets a test change the resource folder later and have the
    // next lookup see it.
    bundle.folder = root.path() / "prefix";
    bundle.executables = bundle.folder / "bin";
    ShelfBundleResources::setMainBundle(&bundle);
  }
  void TearDown() override { ShelfBundleResources::setMainBundle(nullptr); }

  // The install layout: prefix/share/trovane and then the bundle name. Nothing is created here, so
  // a test decides for itself whether a packaged bundle exists.
  fs::path packaged() const { return bundle.folder / "share" / "trovane" / ShelfBundleResources::bundleName; }

  // Gives -1 for a missing image, a width no drawing has, so a failed lookup shows up as a plain
  // mismatch and an empty optional is not dereferenced.
  static double widthOf(const std::optional<ShelfImage>& image) { return image ? image->size().width() : -1; }

  TemporaryFolder root;
  FakeBundle bundle;
};

TEST_F(BundleLookup, PackagedBundleRootComesBeforeItsSubfolder) {
  writeSvg(packaged() / "folder-native.svg", 11);
  writeSvg(packaged() / "ApprovedShelf" / "folder-native.svg", 12);
  writeSvg(packaged() / "ApprovedShelf" / "file-pdf.svg", 13);
  // folder-native exists in both places, and 11 instead of 12 shows that the root wins. file-pdf
  // exists only in the subfolder, so 13 shows that the search goes on there.
  EXPECT_EQ(widthOf(ShelfBundleResources::image("folder-native")), 11);
  EXPECT_EQ(widthOf(ShelfBundleResources::image("file-pdf")), 13);
  const auto image = ShelfBundleResources::image("folder-native");
  ASSERT_TRUE(image);
  EXPECT_FALSE(image->isTemplate());
}

TEST_F(BundleLookup, APackagedBundleWithoutTheFileGivesNothingAndTriesNoOtherPlace) {
  // The packaged folder is empty, yet its mere existence settles where to look. The drawing
  // written to the other resource folder is valid and must still not be found.
  fs::create_directories(packaged());
  bundle.resources = root.path() / "elsewhere";
  writeSvg(*bundle.resources / ShelfBundleResources::bundleName / "folder-native.svg", 11);
  EXPECT_FALSE(ShelfBundleResources::image("folder-native"));
}

TEST_F(BundleLookup, WithoutAPackagedBundleTheDevelopmentPlacesAreTriedInOrder) {
  // Outside the install layout (no resource folder): beside the executable first.
  writeSvg(bundle.executables / ShelfBundleResources::bundleName / "file-zip.svg", 21);
  // No packaged folder is created in this test. The same name gives 21 here and 22 below, so a
  // lookup must follow the bundle's current state and not repeat an earlier answer.
  EXPECT_EQ(widthOf(ShelfBundleResources::image("file-zip")), 21);

  // With a resource folder that is the one development place.
  bundle.resources = root.path() / "resources";
  writeSvg(*bundle.resources / ShelfBundleResources::bundleName / "file-zip.svg", 22);
  EXPECT_EQ(widthOf(ShelfBundleResources::image("file-zip")), 22);
  bundle.resources = root.path() / "no-such-folder";
  // The drawing beside the executable is still there, but a resource folder that is set rules it
  // out even when that folder does not exist.
  EXPECT_FALSE(ShelfBundleResources::image("file-zip"));
}

TEST_F(BundleLookup, UnreadableOrForeignFilesAndNamesGiveNothing) {
  fs::create_directories(packaged());
  std::ofstream(packaged() / "file-etc.svg") << "this is not a drawing";
  // This file really exists one level above the bundle, where "../outside" would lead if it were
  // just joined to the path. The lookup must therefore turn the name itself down.
  writeSvg(packaged().parent_path() / "outside.svg", 5);
  EXPECT_FALSE(ShelfBundleResources::image("file-etc"));
  EXPECT_FALSE(ShelfBundleResources::image("../outside"));
  EXPECT_FALSE(ShelfBundleResources::image(""));
  // Without a registered bundle there is nowhere to search, even though the drawing written next
  // is valid and in the usual place. TearDown clears the bundle once more, which changes nothing.
  ShelfBundleResources::setMainBundle(nullptr);
  writeSvg(packaged() / "file-png.svg", 5);
  EXPECT_FALSE(ShelfBundleResources::image("file-png"));
}

TEST_F(BundleLookup, WordsComeFromTheDevelopmentBundleAsTemplates) {
  // With this resource folder the development place and the packaged place are the same directory,
  // so packaged() can be used to write the words.
  bundle.resources = bundle.folder / "share" / "trovane";
  writeSvg(packaged() / "ApprovedShelf" / "word-clipboard.svg", 31);
  writeSvg(packaged() / "word-auto.svg", 32);
  // The word is lowered and prefixed, so "Clipboard" reads word-clipboard.svg, here from the
  // subfolder, while "Auto" comes from the root. Words arrive as templates, unlike the images from
  // the plain lookup, and one without a file gives nothing.
  const auto clipboard = ShelfApprovedArtwork::label("Clipboard");
  ASSERT_TRUE(clipboard);
  EXPECT_EQ(clipboard->size().width(), 31);
  EXPECT_TRUE(clipboard->isTemplate());
  EXPECT_EQ(widthOf(ShelfApprovedArtwork::label("Auto")), 32);
  EXPECT_FALSE(ShelfApprovedArtwork::label("Move"));
}

TEST_F(BundleLookup, FileIconNamesFollowTheNameAndTheCapturedFolderness) {
  // What stands on disk makes no difference: the caller says whether the entry is a folder.
  const fs::path folder = root.path() / "photos.zip";
  // A real directory with a .zip name. The table passes it once as a folder and once as a file,
  // and the answer must follow the flag: folder-native, then file-zip.
  fs::create_directories(folder);
  std::ofstream(root.path() / "Report.PDF") << "x";
  struct Case {
    fs::path path;
    bool isFolder;
    const char* name;
  } cases[] = {
      {root.path() / "Report.PDF", false, "file-pdf"},   {root.path() / "notes.txt", false, "file-etc"},
      {root.path() / "README", false, "file-etc"},       {folder, true, "folder-native"},
      {folder, false, "file-zip"},                       {root.path() / "gone", true, "folder-native"},
      {root.path() / "archive.zip", false, "file-zip"},  {root.path() / "sheet.XLSX", false, "file-xlsx"},
      {root.path() / "clip.mp4", false, "file-mp4"},     {root.path() / "letter.docx", false, "file-docx"},
      {root.path() / "shot.png", false, "file-png"},     {root.path() / "photo.jpeg", false, "file-etc"},
  };
  // Extensions match in any letter case, so Report.PDF gives file-pdf. A missing or unlisted
  // extension, as in README or photo.jpeg, falls back to file-etc, and a path that does not exist
  // is answered like the others.
  for (const auto& c : cases) EXPECT_EQ(ShelfApprovedArtwork::fileIconName(c.path, c.isFolder), c.name) << c.path;
}

// Every artwork name the program uses, found in the bundle the build lays out.
TEST(ShippedArtwork, EveryNameInUseHasItsFile) {
  InstalledBundle installed(fs::path(TROVANE_BINARY_DIR) / "bin" / "trovane_app_tests");
  ShelfBundleResources::setMainBundle(&installed);
  // The same 44 names stand in the look-sheet tool as a separate list, so a new glyph has to be
  // added in both places.
  const char* symbols[] = {
      "xmark", "pin", "pin.fill", "doc", "doc.on.doc", "checkmark", "checkmark.circle", "checkmark.circle.fill",
      "photo", "link", "text.alignleft", "trash", "arrow.uturn.backward", "basket.fill", "tray.fill",
      "exclamationmark.circle.fill", "exclamationmark.triangle.fill", "questionmark.circle.fill", "hand.draw.fill",
      "hand.raised.fill", "hand.raised.circle", "cursorarrow", "arrow.right", "arrow.down.circle",
      "arrow.clockwise.circle", "chevron.right", "chevron.left", "app.dashed", "wifi", "gearshape.fill",
      "accessibility", "bell.badge.fill", "location.fill", "person.crop.circle.fill", "keyboard.fill",
      "record.circle", "square.grid.2x2", "list.bullet", "rectangle.split.3x1", "square.and.arrow.up", "ellipsis",
      "magnifyingglass", "clock", "desktopcomputer"};
  for (const char* symbol : symbols) {
    // The dots in names such as "pin.fill" belong to the name and are not a file extension. EXPECT
    // lets one run report all the missing files by name.
    EXPECT_TRUE(ShelfBundleResources::image(std::string("control-") + symbol)) << symbol;
  }
  for (const char* word : {"Files", "Clipboard", "Auto", "Copy", "Move"}) {
    EXPECT_TRUE(ShelfApprovedArtwork::label(word)) << word;
  }
  for (const char* name : {"folder-native", "file-pdf", "file-docx", "file-xlsx", "file-png", "file-mp4", "file-zip",
                           "file-etc"}) {
    EXPECT_TRUE(ShelfBundleResources::image(name)) << name;
  }
  // The bundle is a local of this test, so its address must not stay registered after the return.
  ShelfBundleResources::setMainBundle(nullptr);
}

TEST(DecorationImageView, NeverTakesClicksOrDropsAndIsNotListed) {
  QWidget parent;
  parent.resize(100, 100);
  parent.setAcceptDrops(true);
  auto* picture = new ShelfDecorationImageView(&parent);
  picture->setGeometry(10, 10, 50, 50);
  picture->setAcceptDrops(true);  // even when someone registers it
  EXPECT_EQ(parent.childAt(30, 30), nullptr);  // the parent takes the point
  QMimeData data;
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // The event is marked as accepted beforehand, so finding it refused proves that the picture
  // turned it down itself. It is sent straight to the picture, past the parent, which does accept
  // drops.
  enter.setAccepted(true);
  QCoreApplication::sendEvent(picture, &enter);
  EXPECT_FALSE(enter.isAccepted());
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picture);
  ASSERT_NE(accessible, nullptr);
  EXPECT_TRUE(accessible->state().invisible);
  EXPECT_EQ(accessible->role(), QAccessible::Client) << "a filler, never an invalid role";
}

TEST(ArtworkLabel, IsStaticTextNamedFromTheExactWordAndTakesNoClicks) {
  struct Case {
    const char* word;
    // The comparison is case sensitive: "files" does not count as "Files" and gets the clipboard
    // name.
    const char* label;
  } cases[] = {{"Files", "파일 선반"}, {"files", "클립보드"}, {"Clipboard", "클립보드"}};
  AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  for (const auto& c : cases) {
    // A new parent for each word owns the label and deletes it at the end of the pass. No bundle
    // is registered here, so the accessible name has to come from the word and not from artwork.
    QWidget parent;
    auto* label = new ShelfArtworkLabel(c.word, &parent);
    label->setGeometry(0, 0, 80, 20);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText) << c.word;
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.label) << c.word;
    // The point lies inside the label, so a null child means that the parent receives the click.
    EXPECT_EQ(parent.childAt(10, 10), nullptr) << c.word;
  }
}

}  // namespace
