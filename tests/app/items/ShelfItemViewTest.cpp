/*
 * Exercises the shelf tile from its pure layout up to whole rows: artwork, eliding, tints, clicks,
 * menus, accessibility and file actions. Most tests build a row through the ItemViews fixture,
 * replace some of the view's callbacks, send events to the widget and compare what was recorded by
 * the callbacks or the fake workspace. Callbacks such as runDrag and presentMenu stand in for
 * steps that would otherwise wait for a user. The last test lets the handlers themselves ask for
 * the row's deletion, which the view has to survive until its handler returns.
 */
#include "ShelfItemFixtures.h"

#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfBundleResources.h"
#include "app/items/ShelfDecorationImageView.h"
#include "app/items/ShelfFileRowView.h"
#include "app/items/ShelfIconButton.h"
#include "app/items/ShelfItemTileLayout.h"
#include "app/items/ShelfItemView.h"
#include "app/items/ShelfRecencyBadgeView.h"
#include "app/items/ShelfScrapFallbackView.h"
#include "app/items/ShelfThemePalette.h"
#include "platform/qt/ChildFrame.h"
#include "tests/support/TemporaryFolder.h"

#include <QEventLoop>
#include <QFontMetricsF>
#include <QMimeData>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <memory>

using namespace trovane;
using namespace trovane::testing;

namespace {

using Verb = ShelfItemContextMenuPresentation::Verb;

// The selection callbacks a shelf view installs, recorded in order.
struct SelectionLog {
  std::vector<std::string> calls;
  // The callbacks hold this object's address, so the log must stay where it is for as long as the
  // view may call them.
  void install(ShelfItemView& view) {
    view.onSelectSingle = [this](const ShelfItem&) { calls.push_back("single"); };
    view.onToggleSelection = [this](const ShelfItem&) { calls.push_back("toggle"); };
    view.onExtendSelection = [this](const ShelfItem&) { calls.push_back("extend"); };
  }
};

// Separators become "-", so one list comparison covers the order and the grouping of the menu.
QStringList titles(const QMenu& menu) {
  QStringList result;
  for (const QAction* action : menu.actions()) result << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return result;
}

class ItemViews : public ShelfItemTest {
 protected:
  // The row gets 180 by 112, the grid size in the layout table below, so the frames expected there
  // hold for these rows too. No theme palette is set; tests that need one call setThemePalette.
  std::unique_ptr<ShelfFileRowView> row(const ShelfEntry& entry, bool selected = false,
                                        TransferOperation operation = TransferOperation::auto_) {
    auto made = std::make_unique<ShelfFileRowView>(ShelfItem{entry}, operation, selected, nullptr, services);
    made->resize(180, 112);
    // Shown, as on the shelf: a hidden widget is laid out only when it is shown.
    made->show();
    return made;
  }
};

TEST(ShelfItemTileLayout, PlacesTheTileAsTheArrangementSays) {
  struct Case {
    const char* name;
    ShelfFileArrangement arrangement;
    ShelfSize bounds;
    bool suffix;
    ShelfRect icon, label, metadata, remove, pin;
  };
  // Rectangles are x, y, width, height. In the grid the second line covers y 2 to 15, so the name
  // goes from 10 to 17 to clear it; in the list it covers 4 to 17, and the name starts at 17 and
  // shrinks to 16. The list name ends 6 before the pin: at width 300 that is 230 - 40 - 6 = 184,
  // while at width 100 it would be 30 - 40 - 6 = -16, which becomes 0.
  const Case cases[] = {
      {"grid", ShelfFileArrangement::grid, {180, 112}, false,
       {66, 43, 49, 63}, {8, 10, 164, 18}, {8, 2, 164, 13}, {145, 66, 28, 28}, {105, 66, 28, 28}},
      {"grid with a second line moves the name up", ShelfFileArrangement::grid, {180, 112}, true,
       {66, 43, 49, 63}, {8, 17, 164, 18}, {8, 2, 164, 13}, {145, 66, 28, 28}, {105, 66, 28, 28}},
      {"list", ShelfFileArrangement::list, {300, 36}, false,
       {10, 5, 20, 26}, {40, 9, 184, 18}, {40, 4, 184, 13}, {266, 4, 28, 28}, {230, 4, 28, 28}},
      {"list with a second line", ShelfFileArrangement::list, {300, 36}, true,
       {10, 5, 20, 26}, {40, 17, 184, 16}, {40, 4, 184, 13}, {266, 4, 28, 28}, {230, 4, 28, 28}},
      {"a narrow list row leaves the name no width", ShelfFileArrangement::list, {100, 36}, false,
       {10, 5, 20, 26}, {40, 9, 0, 18}, {40, 4, 0, 13}, {66, 4, 28, 28}, {30, 4, 28, 28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout = ShelfItemTileLayout::compute(c.arrangement, c.bounds, c.suffix);
    EXPECT_EQ(layout.icon, c.icon);
    EXPECT_EQ(layout.label, c.label);
    EXPECT_EQ(layout.metadataLabel, c.metadata);
    EXPECT_EQ(layout.removeButton, c.remove);
    EXPECT_EQ(layout.pinButton, c.pin);
  }
}

TEST_F(ItemViews, TheRowPlacesItsPartsAndMovesThePinWithTheArrangement) {
  // A missing source supplies the second line, so the name is expected at y 17, as in the grid
  // case with a suffix, and not at 10.
  auto made = row(fileEntry("/home/u/report.pdf", ShelfSourceState::missing));
  ShelfItemView& view = made->itemView();
  EXPECT_EQ(view.geometry(), made->rect());
  EXPECT_EQ(ChildFrame::of(view.iconView()), (ShelfRect{66, 43, 49, 63}));
  EXPECT_EQ(ChildFrame::of(view.label()), (ShelfRect{8, 17, 164, 18}));
  EXPECT_EQ(ChildFrame::of(view.cancelButton()), (ShelfRect{145, 66, 28, 28}));
  EXPECT_EQ(ChildFrame::of(made->pinButton()), (ShelfRect{105, 66, 28, 28}));
  EXPECT_EQ(view.metadataLabel().text().toStdString(), "원본을 찾을 수 없습니다");
  EXPECT_FALSE(view.metadataLabel().isHidden());

  // Both steps are needed: the arrangement picks the layout and the size supplies its bounds. The
  // frames are then those of the 300 by 36 list case with a second line.
  made->setArrangement(ShelfFileArrangement::list);
  made->resize(300, 36);
  EXPECT_EQ(ChildFrame::of(made->pinButton()), (ShelfRect{230, 4, 28, 28}));
  EXPECT_EQ(ChildFrame::of(view.cancelButton()), (ShelfRect{266, 4, 28, 28}));
  EXPECT_EQ(ChildFrame::of(view.label()), (ShelfRect{40, 17, 184, 16}));
}

TEST_F(ItemViews, AVerifiedFileShowsNoSecondLineAndAScrapShowsThePlaceholder) {
  auto file = row(fileEntry("/home/u/photo.png"));
  EXPECT_TRUE(file->itemView().metadataLabel().isHidden());
  EXPECT_FALSE(file->itemView().showsScrapPlaceholder());
  EXPECT_TRUE(file->itemView().iconView().image().has_value());
  EXPECT_EQ(file->itemView().label().text().toStdString(), "photo.png");

  auto scrap = row(scrapEntry("hello"));
  EXPECT_TRUE(scrap->itemView().showsScrapPlaceholder());
  EXPECT_FALSE(scrap->itemView().scrapFallbackView().isHidden());
  EXPECT_DOUBLE_EQ(scrap->itemView().scrapFallbackView().cornerRadius(), 6);
  // The placeholder takes the very frame that the icon has in the grid.
  EXPECT_EQ(ChildFrame::of(scrap->itemView().scrapFallbackView()), (ShelfRect{66, 43, 49, 63}));
  EXPECT_EQ(scrap->itemView().toolTip(), QStringLiteral("hello"));
}

// What a tile draws for its file is what the entry's capture found, never a fresh look: a folder
// keeps the folder artwork though nothing stands at its path any more, and a file keeps the file
// artwork though a folder stands at its path now.
TEST_F(ItemViews, TheTileDrawsItsFileAsCapturedWithoutLookingAtIt) {
  // Paints onto a canvas of fixed size and format, so two pictures can be compared pixel by pixel.
  // An absent image leaves the canvas transparent, which then differs from real artwork.
  const auto drawn = [](const std::optional<ShelfImage>& image) {
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (image) {
      QPainter painter(&canvas);
      image->paintFitted(painter, QRectF(0, 0, 64, 64), QColor(Qt::black));
    }
    return canvas;
  };
  const trovane::testing::TemporaryFolder disk;
  const std::string gone = disk / "Photos";
  const std::string nowAFolder = disk / "Notes";
  std::filesystem::create_directory(nowAFolder);
  // The fake file system creates a plain file at this path, so the folder flag is set by hand on
  // the captured identity. On the real disk nothing exists there.
  ShelfEntry folder = fileEntry(gone);
  folder.reference->capturedIdentity->isDirectory = true;
  // Here the two disagree the other way round: the fake file system holds a file while the real
  // disk has a directory of that name.
  ShelfEntry file = fileEntry(nowAFolder);
  ASSERT_FALSE(file.reference->capturedIdentity->isDirectory);
  const QImage folderArtwork = drawn(ShelfApprovedArtwork::fileIcon(gone, true));
  const QImage fileArtwork = drawn(ShelfApprovedArtwork::fileIcon(nowAFolder, false));
  // Without this the comparisons below would prove nothing, as equal artwork would match whichever
  // kind the tile chose.
  ASSERT_NE(folderArtwork, fileArtwork);

  // The temporary row lives until the end of the full expression, so its image is still valid
  // while it is being painted.
  EXPECT_EQ(drawn(row(folder)->itemView().iconView().image()), folderArtwork);
  EXPECT_EQ(drawn(row(file)->itemView().iconView().image()), fileArtwork);
}

TEST_F(ItemViews, LongNamesKeepTheirExtensionAndAreMeasuredOnlyWhenTheWidthChanges) {
  const std::string name = "분기별 매출 보고서 최종 수정본 검토 완료 버전 2026년 12월 제출용.xlsx";
  auto made = row(fileEntry("/home/u/" + name));
  ShelfItemView& view = made->itemView();
  // The name is shortened in the middle: its start and its ending with the extension both survive
  // around the ellipsis.
  const QString shown = view.label().text();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("분기별")) && shown.contains(QStringLiteral("…")) &&
              shown.endsWith(QStringLiteral("제출용.xlsx")))
      << shown.toStdString();
  // The label is 164 wide in this grid tile; less 5, and with half a point of tolerance, the shown
  // text must stay below 159.5.
  EXPECT_LT(QFontMetricsF(view.label().font()).horizontalAdvance(shown), 164 - 5 + 0.5);
  const int measured = view.titleMeasureCount();
  EXPECT_GT(measured, 0);
  // The same size again, a selection and a new rank all leave the width alone, so the counter must
  // stand still. Going to 250 changes the label's width and has to measure anew.
  made->resize(180, 112);
  made->setSelected(true);
  made->setRecencyRank(1);
  EXPECT_EQ(view.titleMeasureCount(), measured);
  made->resize(250, 112);
  EXPECT_GT(view.titleMeasureCount(), measured);
}

TEST_F(ItemViews, ClicksSelectAsTheModifiersSay) {
  // The log is not cleared between press and release, so afterRelease is the running total.
  // {"single"} in both columns means that the release added no second call.
  struct Case {
    const char* name;
    bool selected;
    Qt::KeyboardModifiers modifiers;
    bool drags;
    std::vector<std::string> atPress;
    std::vector<std::string> afterRelease;
  };
  const Case cases[] = {
      {"plain click on an unselected tile selects it at once", false, {}, false, {"single"}, {"single"}},
      {"plain click on a selected tile selects it alone at the release", true, {}, false, {}, {"single"}},
      {"a drag from a selected tile keeps the selection", true, {}, true, {}, {}},
      {"control toggles", false, Qt::ControlModifier, false, {"toggle"}, {"toggle"}},
      {"control and shift toggle", true, Qt::ControlModifier | Qt::ShiftModifier, false, {"toggle"}, {"toggle"}},
      {"shift extends", false, Qt::ShiftModifier, false, {"extend"}, {"extend"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto made = row(fileEntry("/home/u/a.txt"), c.selected);
    ShelfItemView& view = made->itemView();
    SelectionLog log;
    log.install(view);
    // Replaces the real drag, which would block in its own loop, and answers as if the drop had
    // been ignored.
    view.runDrag = [](std::unique_ptr<QMimeData>, Qt::DropActions) { return Qt::IgnoreAction; };
    mouse(view, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, c.modifiers);
    EXPECT_EQ(log.calls, c.atPress);
    // Six points from the press, beyond the limit of four. Cases without a drag are released at
    // the same spot but send no move, so they still count as clicks.
    if (c.drags) mouse(view, QEvent::MouseMove, {50, 56});
    mouse(view, QEvent::MouseButtonRelease, {50, 56}, Qt::LeftButton, c.modifiers);
    EXPECT_EQ(log.calls, c.afterRelease);
    EXPECT_FALSE(view.mouseDownLocation().has_value());
  }
}

TEST_F(ItemViews, AMoveOfExactlyFourPointsIsNoDrag) {
  auto made = row(fileEntry("/home/u/a.txt"), true);
  ShelfItemView& view = made->itemView();
  SelectionLog log;
  log.install(view);
  mouse(view, QEvent::MouseButtonPress, {50, 50});
  // The distance is 54 - 50 = 4, and a drag needs more than that. The tile starts out selected, so
  // the "single" at the release confirms that the gesture ended as a click.
  mouse(view, QEvent::MouseMove, {50, 54});
  EXPECT_FALSE(view.didDragSinceMouseDown());
  mouse(view, QEvent::MouseButtonRelease, {50, 54});
  EXPECT_EQ(log.calls, std::vector<std::string>{"single"});
}

TEST_F(ItemViews, OnlyTheLeftButtonSelectsAndTheRightOneOpensTheMenu) {
  auto made = row(fileEntry("/home/u/a.txt"));
  ShelfItemView& view = made->itemView();
  SelectionLog log;
  log.install(view);
  QStringList shown;
  // Records the titles instead of showing the menu; returning null means that nothing was chosen,
  // so no verb runs.
  view.presentMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    shown = titles(menu);
    return nullptr;
  };
  mouse(view, QEvent::MouseButtonPress, {50, 50}, Qt::RightButton);
  // Sent separately because a press delivered through sendEvent does not bring a context menu
  // event with it, as the platform's own input would.
  contextMenu(view, {50, 50});
  mouse(view, QEvent::MouseButtonRelease, {50, 50}, Qt::RightButton);
  mouse(view, QEvent::MouseButtonPress, {50, 50}, Qt::MiddleButton);
  mouse(view, QEvent::MouseButtonRelease, {50, 50}, Qt::MiddleButton);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_FALSE(view.mouseDownLocation().has_value());
}

TEST_F(ItemViews, ADoubleClickOpensAFileButIsAPressOnAScrap) {
  auto file = row(fileEntry("/home/u/a.txt"));
  SelectionLog fileLog;
  fileLog.install(file->itemView());
  click(file->itemView(), {50, 50});
  // Qt sends press, release, double click, release. The second press arrives only as the double
  // click, so for a file it opens and adds no selection to the first "single".
  mouse(file->itemView(), QEvent::MouseButtonDblClick, {50, 50});
  mouse(file->itemView(), QEvent::MouseButtonRelease, {50, 50});
  EXPECT_EQ(workspace.opened(), std::vector<std::string>{"/home/u/a.txt"});
  EXPECT_EQ(fileLog.calls, (std::vector<std::string>{"single"}));

  auto scrap = row(scrapEntry("note"));
  SelectionLog scrapLog;
  scrapLog.install(scrap->itemView());
  click(scrap->itemView(), {50, 50});
  // For a scrap the double click is handled as another press, hence the second "single". No
  // release follows here, so the press location is still set when it is checked.
  mouse(scrap->itemView(), QEvent::MouseButtonDblClick, {50, 50});
  EXPECT_EQ(scrapLog.calls, (std::vector<std::string>{"single", "single"}));
  EXPECT_TRUE(scrap->itemView().mouseDownLocation().has_value());
  // The one opened path is still the file's from above; the scrap added none.
  EXPECT_EQ(workspace.opened().size(), 1u);
}

TEST_F(ItemViews, TheTintFollowsSelectionArrivalPinAndHover) {
  const auto palette = ShelfThemePalette::resolved(ShelfTheme::nativeTeal, DesktopAppearance::light);
  struct Case {
    const char* name;
    bool pinned, selected, isNew, hovered;
    ShelfColor expected;
  };
  // Ordered by precedence: selection beats arrival, arrival beats the pin, and the pin beats plain
  // hovering. The early cases also set flags that must lose. Hovering strengthens the winning
  // tint, from 0.07 to 0.10 for a new file and from 0.04 to 0.08 for a pinned one.
  const Case cases[] = {
      {"selected wins", true, true, true, true, palette.accent.withAlpha(0.14)},
      {"new and hovered", true, false, true, true, palette.accent.withAlpha(0.10)},
      {"new", false, false, true, false, palette.accent.withAlpha(0.07)},
      {"pinned and hovered", true, false, false, true, ShelfPalette::retentionRed().withAlpha(0.08)},
      {"pinned", true, false, false, false, ShelfPalette::retentionRed().withAlpha(0.04)},
      {"hovered", false, false, false, true, palette.ink.withAlpha(0.04)},
      {"plain", false, false, false, false, palette.ink.withAlpha(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto made = row(fileEntry("/home/u/a.txt", ShelfSourceState::verified,
                              c.pinned ? std::optional<Date>(Date(100)) : std::nullopt));
    made->setThemePalette(palette);
    made->setSelected(c.selected);
    made->setNewThisSession(c.isNew);
    made->itemView().setHovered(c.hovered);
    EXPECT_EQ(made->itemView().surfaceColor(), c.expected);
    // The text and button colours come from the palette alone and must be the same in every case.
    EXPECT_EQ(made->itemView().labelColor(), palette.ink);
    EXPECT_EQ(made->itemView().secondaryColor(), palette.mutedInk());
    EXPECT_EQ(made->itemView().cancelButton().tintColor(), palette.mutedInk());
  }
}

TEST_F(ItemViews, WithoutAPaletteTheSelectionTakesTheOperationsAccent) {
  auto copying = row(fileEntry("/home/u/a.txt"), true, TransferOperation::copy);
  EXPECT_EQ(copying->itemView().surfaceColor(), ShelfPalette::copyAccent().withAlpha(0.18));
  copying->itemView().setHovered(true);
  // Hovering raises the selection's opacity from 0.18 to 0.24 and keeps its hue.
  EXPECT_EQ(copying->itemView().surfaceColor(), ShelfPalette::copyAccent().withAlpha(0.24));
  // The automatic operation has no accent of its own here and shares the one for moving.
  auto automatic = row(fileEntry("/home/u/b.txt"), true, TransferOperation::auto_);
  EXPECT_EQ(automatic->itemView().surfaceColor(), ShelfPalette::moveAccent().withAlpha(0.18));
  auto hovered = row(fileEntry("/home/u/c.txt"));
  DesktopPreferences contrast;
  contrast.increaseContrast = true;
  // Changed after the row was built, so the hover tint must follow the current preferences and not
  // those at construction. TearDown restores the defaults.
  DesktopPreferencesCenter::instance().setCurrent(contrast);
  hovered->itemView().setHovered(true);
  EXPECT_EQ(hovered->itemView().surfaceColor(), SystemColor::label().withAlpha(0.16));
  hovered->itemView().setHovered(false);
  EXPECT_EQ(hovered->itemView().surfaceColor(), SystemColor::clear());
}

TEST_F(ItemViews, ThePinShowsTheEntrysStateAndReportsPresses) {
  const auto palette = ShelfThemePalette::resolved(ShelfTheme::warmShelf, DesktopAppearance::dark);
  auto pinned = row(fileEntry("/home/u/a.txt", ShelfSourceState::verified, Date(5)));
  pinned->setThemePalette(palette);
  // The name says what a press would do, not the present state: a pinned entry offers unpinning,
  // an unpinned one pinning.
  EXPECT_EQ(pinned->pinButton().accessibleName().toStdString(), "고정 해제");
  EXPECT_EQ(pinned->pinButton().tintColor(), ShelfPalette::retentionRed());
  EXPECT_DOUBLE_EQ(pinned->pinButton().imageInset(), 4);

  auto unpinned = row(fileEntry("/home/u/b.txt"));
  unpinned->setThemePalette(palette);
  EXPECT_EQ(unpinned->pinButton().accessibleName().toStdString(), "고정");
  EXPECT_EQ(unpinned->pinButton().tintColor(), palette.mutedInk());
  std::vector<Uuid> toggled;
  unpinned->onTogglePin = [&](const ShelfItem& item) { toggled.push_back(item.id()); };
  // A press on the pin reaches the pin even though the item view lies under it.
  const QPoint pin = unpinned->pinButton().geometry().center();
  EXPECT_EQ(unpinned->hitTest(unpinned->mapToParent(pin)), &unpinned->pinButton());
  // A press alone must report the toggle, with no release sent.
  mouse(unpinned->pinButton(), QEvent::MouseButtonPress, unpinned->pinButton().rect().center());
  EXPECT_EQ(toggled, std::vector<Uuid>{unpinned->item().id()});

  // Each row's buttons keep their labels and say whose they are.
  for (const auto* made : {pinned.get(), unpinned.get()}) {
    const std::string title = made->itemView().itemTitle();
    EXPECT_EQ(made->pinButton().accessibleDescription().toStdString(), title);
    EXPECT_EQ(made->itemView().cancelButton().accessibleName().toStdString(), "선반에서 제거");
    EXPECT_EQ(made->itemView().cancelButton().accessibleDescription().toStdString(), title);
  }
  // The labels are the same on every row, so the file's title in the description is what tells one
  // row's buttons from another's.
  EXPECT_NE(pinned->pinButton().accessibleDescription(), unpinned->pinButton().accessibleDescription());
}

TEST_F(ItemViews, HitsReachTheButtonsOrTheTileNeverItsPictures) {
  auto made = row(fileEntry("/home/u/a.txt"));
  ShelfItemView& view = made->itemView();
  // The item view fills the row, so a point in its coordinates is the same point in the row's.
  const QPoint remove = view.cancelButton().geometry().center();
  EXPECT_EQ(made->hitTest(remove), &view.cancelButton());
  EXPECT_EQ(made->hitTest(view.iconView().geometry().center()), &view);
  EXPECT_EQ(made->hitTest(view.label().geometry().center()), &view);
  EXPECT_EQ(made->hitTest({500, 500}), nullptr);
  // The attribute makes Qt deliver real mouse events to the tile beneath, in agreement with what
  // hitTest answers.
  EXPECT_TRUE(view.iconView().testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(view.label().testAttribute(Qt::WA_TransparentForMouseEvents));
  made->hide();
  // The same point hit the button a moment ago; hiding the row is enough to make it miss.
  EXPECT_EQ(made->hitTest(remove), nullptr);
}

TEST_F(ItemViews, TheAccessibilityLabelCarriesStateRecencyAndArrival) {
  auto made = row(fileEntry("/home/u/a.txt"));
  made->setRecencyRank(1);
  made->setNewThisSession(true);
  // The parts come in a fixed order: title, recency, then arrival.
  EXPECT_EQ(made->itemView().accessibleName().toStdString(), "a.txt (가장 최근) (이번에 넣은 파일)");
  EXPECT_TRUE(made->itemView().recencyBadge().isHidden());
  made->setRecencyRank(2);
  EXPECT_EQ(made->itemView().accessibleName().toStdString(), "a.txt (두 번째 최근) (이번에 넣은 파일)");
  EXPECT_EQ(made->itemView().recencyBadge().rank(), 2);
  // The badge stores its rank but stays hidden, so in this test recency shows up in the accessible
  // name alone.
  EXPECT_TRUE(made->itemView().recencyBadge().isHidden());

  auto missing = row(fileEntry("/home/u/b.txt", ShelfSourceState::missing));
  EXPECT_EQ(missing->itemView().accessibleName().toStdString(), "b.txt — 원본을 찾을 수 없습니다");
  missing->setSelected(true);
  EXPECT_TRUE(ShelfAccessibility::isSelected(missing->itemView()));
}

TEST_F(ItemViews, TheMenuHoldsTheVerbsOfTheEntry) {
  auto file = row(fileEntry("/home/u/a.txt"));
  EXPECT_EQ(titles(*file->itemView().buildContextMenu()),
            (QStringList{"열기", "미리보기", "폴더에서 보기", "태그", "정보 가져오기", "-", "선반에서 제거"}));
  // The accessibility actions are a subset of the menu, with the same titles.
  EXPECT_EQ(ShelfAccessibility::customActionNames(file->itemView()), (QStringList{"폴더에서 보기", "선반에서 제거"}));

  auto scrap = row(scrapEntry("note"));
  // A scrap has no file behind it, so the file verbs and the separator drop out and removal is
  // left.
  EXPECT_EQ(titles(*scrap->itemView().buildContextMenu()), QStringList{"선반에서 제거"});
  EXPECT_EQ(ShelfAccessibility::customActionNames(scrap->itemView()), QStringList{"선반에서 제거"});
}

TEST_F(ItemViews, RemovingByButtonMenuOrAccessibilityCallsCancelOnceEach) {
  auto made = row(fileEntry("/home/u/a.txt"));
  ShelfItemView& view = made->itemView();
  std::vector<Uuid> cancelled;
  made->itemView().onCancel = [&](const ShelfItem& item) { cancelled.push_back(item.id()); };
  mouse(view.cancelButton(), QEvent::MouseButtonPress, view.cancelButton().rect().center());
  // Removal is the last entry of the menu, so this picks it without depending on how many verbs
  // come before.
  view.presentMenu = [](QMenu& menu, const QPoint&) { return menu.actions().last(); };
  contextMenu(view, {40, 40});
  EXPECT_TRUE(ShelfAccessibility::performCustomAction(view, "선반에서 제거"));
  // One id for each of the three ways, in a single list: a way that fired twice or not at all
  // would change its length.
  EXPECT_EQ(cancelled, std::vector<Uuid>(3, made->item().id()));
}

TEST_F(ItemViews, OpenRevealAndPreviewUseTheResolvedFiles) {
  const ShelfEntry entry = fileEntry("/home/u/a.txt");
  const ShelfEntry movedEntry = fileEntry("/home/u/moved.txt");
  auto made = row(entry);
  ShelfItemView& view = made->itemView();
  // The owner followed the file to its new place.
  view.resolveItemForFileAction = [&](const ShelfItem& item, FileActionIdentityRequirement) {
    // The copy keeps the id of the pressed item and takes over the other file's snapshot and
    // reference, so an action still using the view's own item would show up as a.txt.
    ShelfItem moved = item;
    moved.entry.snapshot = movedEntry.snapshot;
    moved.entry.reference = movedEntry.reference;
    return std::optional<ShelfItem>(moved);
  };
  view.performVerb(Verb::open);
  view.performVerb(Verb::revealInFinder);
  view.performVerb(Verb::quickLook);
  EXPECT_EQ(workspace.opened(), std::vector<std::string>{"/home/u/moved.txt"});
  EXPECT_EQ(workspace.revealed(), std::vector<std::string>{"/home/u/moved.txt"});
  EXPECT_EQ(fakes.previewed, (std::vector<std::vector<Url>>{{url("/home/u/moved.txt")}}));
  // Paths are grouped by request, so this also shows that revealing took a single call.
  EXPECT_EQ(workspace.revealRequests(), (std::vector<std::vector<std::string>>{{"/home/u/moved.txt"}}));

  // A refusal by the owner ends every file action silently.
  view.resolveItemForFileAction = [](const ShelfItem&, FileActionIdentityRequirement) {
    return std::optional<ShelfItem>();
  };
  // The counts below must stay at the one call each from the first half, and the accessibility
  // action must report failure instead of claiming success.
  view.performVerb(Verb::open);
  view.performVerb(Verb::revealInFinder);
  EXPECT_FALSE(ShelfAccessibility::performCustomAction(view, "폴더에서 보기"));
  EXPECT_EQ(workspace.opened().size(), 1u);
  EXPECT_EQ(workspace.revealRequests().size(), 1u);
}

// What a shelf view does on a rebuild: the old rows are hidden and deleted later.
struct RebuildingOwner {
  // Turns null by itself when the row is destroyed, so a later rebuild merely counts, and the test
  // can tell whether the deletion took place.
  QPointer<ShelfFileRowView> row;
  int rebuilds = 0;
  void rebuild() {
    ++rebuilds;
    if (!row) return;
    // The row may be running the very handler that called this, so it is hidden at once and its
    // destruction put off.
    row->hide();
    row->deleteLater();
  }
};

TEST_F(ItemViews, TheShelfMayRebuildFromEveryHandlerOfTheRow) {
  // `install` makes one callback rebuild the shelf and `act` performs the gesture that should
  // reach it. The act must not touch the row in a way that assumes it is still visible.
  struct Case {
    const char* name;
    std::function<void(ShelfFileRowView&, RebuildingOwner&)> install;
    std::function<void(ShelfFileRowView&)> act;
  };
  const Case cases[] = {
      {"remove button", [](ShelfFileRowView& r, RebuildingOwner& o) { r.itemView().onCancel = [&o](const ShelfItem&) { o.rebuild(); }; },
       [](ShelfFileRowView& r) {
         mouse(r.itemView().cancelButton(), QEvent::MouseButtonPress, r.itemView().cancelButton().rect().center());
       }},
      {"pin", [](ShelfFileRowView& r, RebuildingOwner& o) { r.onTogglePin = [&o](const ShelfItem&) { o.rebuild(); }; },
       [](ShelfFileRowView& r) { mouse(r.pinButton(), QEvent::MouseButtonPress, r.pinButton().rect().center()); }},
      {"selection at press", [](ShelfFileRowView& r, RebuildingOwner& o) { r.itemView().onSelectSingle = [&o](const ShelfItem&) { o.rebuild(); }; },
       [](ShelfFileRowView& r) { click(r.itemView(), {40, 40}); }},
      {"status from a refused action",
       [](ShelfFileRowView& r, RebuildingOwner& o) {
         // The rebuild happens inside the question itself, before the refusal is returned, so the
         // view goes on with a row already due for deletion.
         r.itemView().resolveItemForFileAction = [&o](const ShelfItem&, FileActionIdentityRequirement) {
           o.rebuild();
           return std::optional<ShelfItem>();
         };
       },
       [](ShelfFileRowView& r) { mouse(r.itemView(), QEvent::MouseButtonDblClick, {40, 40}); }},
      {"source states of a refused drag-out",
       [](ShelfFileRowView& r, RebuildingOwner& o) {
         // Either callback may come, or both, which is why the check below asks for at least one
         // rebuild and not for an exact number.
         r.itemView().onSourceStatesObserved = [&o](const std::map<Uuid, ShelfSourceState>&) { o.rebuild(); };
         r.itemView().onSourceIdentityRefusal = [&o](const ShelfItemView::Items&, const ShelfDragIdentityRefusal&) {
           o.rebuild();
         };
       },
       [](ShelfFileRowView& r) {
         // Nothing can be verified without a probe: the drag is refused.
         r.itemView().itemsToDrag = [](const ShelfItem& pressed) {
           // The identity is removed from a copy, so the row's own item stays as captured.
           ShelfItem unchecked = pressed;
           unchecked.entry.reference->capturedIdentity.reset();
           return ShelfItemView::Items{unchecked};
         };
         mouse(r.itemView(), QEvent::MouseButtonPress, {40, 40});
         // Ten points along each axis, well past the limit of four, so the press turns into a drag
         // attempt.
         mouse(r.itemView(), QEvent::MouseMove, {50, 50});
         mouse(r.itemView(), QEvent::MouseButtonRelease, {50, 50});
       }},
      {"accessibility remove action",
       [](ShelfFileRowView& r, RebuildingOwner& o) { r.itemView().onCancel = [&o](const ShelfItem&) { o.rebuild(); }; },
       [](ShelfFileRowView& r) { ShelfAccessibility::performCustomAction(r.itemView(), "선반에서 제거"); }},
      {"menu verb chosen while the menu's loop runs",
       [](ShelfFileRowView& r, RebuildingOwner& o) {
         r.itemView().onCancel = [&o](const ShelfItem&) { o.rebuild(); };
         r.itemView().presentMenu = [&o](QMenu& menu, const QPoint&) {
           // The shelf rebuilt for another reason while the menu was open, and the loop ran on.
           o.rebuild();
           // A nested loop, like the one an open menu runs, processes pending events before the
           // choice is returned; the zero timer ends it again.
           QEventLoop loop;
           QTimer::singleShot(0, &loop, &QEventLoop::quit);
           loop.exec();
           // The chosen action is removal, so onCancel asks for another rebuild on a row that was
           // already given up.
           return menu.actions().last();
         };
       },
       [](ShelfFileRowView& r) { contextMenu(r.itemView(), {40, 40}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RebuildingOwner owner;
    // Ownership is released because the rebuild deletes the row; a unique_ptr would delete it a
    // second time.
    auto* made = row(fileEntry("/home/u/a.txt")).release();
    owner.row = made;
    c.install(*made, owner);
    c.act(*made);
    EXPECT_GE(owner.rebuilds, 1);
    // No event loop is running at this level, so the postponed deletion is delivered by hand.
    // Until then the row had to outlive its handler.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owner.row.isNull());
    // If no rebuild came, nobody else owns the row, so it is freed here and a failed case does not
    // leak it.
    if (owner.row) delete owner.row.data();
  }
}

}  // namespace
