/*
 * Checks the view that shows one clipboard capture: its glyph, text, geometry, colours, spoken
 * label and the handlers it calls. The fixture builds a visible chip from a snapshot; a test then
 * sends it mouse or menu events, or asks for an accessibility action, and reads the outcome from
 * the chip's accessors. The handlers are callables the test assigns, so their effects show up in
 * captured counters and lists. In the menu tests presentMenu plays the user and returns the chosen
 * action, so no real menu has to open.
 */
#include "ShelfItemFixtures.h"

#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfClipboardChipView.h"
#include "app/items/ShelfDecorationImageView.h"
#include "app/items/ShelfIconButton.h"
#include "app/items/ShelfThemePalette.h"
#include "platform/qt/ChildFrame.h"

#include <QAccessibleActionInterface>
#include <QLabel>
#include <QMenu>

#include <memory>

using namespace trovane;
using namespace trovane::testing;

namespace {

PasteboardSnapshot snapshotOf(std::vector<std::pair<std::string_view, PasteboardValue>> values) {
  // The pairs all go into one item, so the snapshot is one thing offered in several types, not
  // several things copied together.
  PasteboardSnapshot::Item item;
  for (auto& [type, value] : values) item.representations.push_back({std::string(type), value});
  return PasteboardSnapshot({item});
}

PasteboardValue text(const std::string& value) { return PasteboardValue::string(SharedString(value)); }

class Chips : public ShelfItemTest {
 protected:
  std::unique_ptr<ShelfClipboardChipView> chip(PasteboardSnapshot snapshot, std::optional<int> rank = std::nullopt) {
    auto made = std::make_unique<ShelfClipboardChipView>(ClipboardHistory::Item{Uuid::random(), std::move(snapshot)},
                                                         rank, nullptr, services);
    // The numbers in the geometry test hold for this size only.
    made->resize(300, 40);
    made->show();
    return made;
  }
};

TEST_F(Chips, TheGlyphSaysWhatKindOfCaptureItIs) {
  // Four bytes are too few to decode as an image, so the "photo" answer has to come from the
  // representation's type, not from its contents.
  const std::string png = "\x89PNG";
  struct Case {
    const char* name;
    PasteboardSnapshot snapshot;
    const char* symbol;
  };
  const Case cases[] = {
      {"a web address among blanks", textSnapshot("  \n https://example.com/a \n"), "link"},
      {"http counts too", textSnapshot("http://example.com"), "link"},
      {"another scheme", textSnapshot("ftp://example.com"), "text.alignleft"},
      {"no scheme", textSnapshot("example.com"), "text.alignleft"},
      {"no host", textSnapshot("https://"), "text.alignleft"},
      {"image data wins over text",
       snapshotOf({{PasteboardType::string, text("x")}, {PasteboardType::png, PasteboardValue::data(SharedString(png))}}),
       "photo"},
      {"a URL representation", snapshotOf({{PasteboardType::url, text("https://example.com")}}), "link"},
      {"a file", PasteboardSnapshot(url("/home/u/a.txt")), "text.alignleft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShelfClipboardChipView::typeSymbolName(c.snapshot), c.symbol);
  }
}

TEST_F(Chips, TheLabelShowsOneShortLineAndTheTooltipMore) {
  // 200 characters exceed the label's limit of 90 but not the tooltip's, so one text shows both
  // the cut and the whole.
  auto longLine = chip(textSnapshot(std::string(200, 'a')));
  // Wide enough that the drawing cuts nothing more.
  longLine->resize(3000, 40);
  EXPECT_EQ(longLine->label().text().toStdString(), std::string(90, 'a') + "…");
  EXPECT_EQ(longLine->toolTip().toStdString(), std::string(200, 'a'));

  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "line" + std::to_string(i) + "\n";
  auto manyLines = chip(textSnapshot(lines));
  // Eleven breaks separate twelve lines: the twenty lines are cut to twelve, the last one ending
  // in the ellipsis.
  EXPECT_EQ(manyLines->toolTip().count(QLatin1Char('\n')), 11);
  EXPECT_TRUE(manyLines->toolTip().endsWith(QStringLiteral("…")));
}

TEST_F(Chips, PartsSitWhereTheLayoutSays) {
  auto made = chip(textSnapshot("x"));
  // Counted from the right edge: 300 - 8 - 28 = 264 for delete, then 264 - 12 - 28 = 224 for copy.
  // Both are centred vertically, (40 - 28) / 2 = 6.
  EXPECT_EQ(ChildFrame::of(made->deleteButton()), (ShelfRect{264, 6, 28, 28}));
  EXPECT_EQ(ChildFrame::of(made->copyButton()), (ShelfRect{224, 6, 28, 28}));
  EXPECT_EQ(ChildFrame::of(made->typeIcon()), (ShelfRect{8, 12, 16, 16}));
  // The label starts 8 after the icon (8 + 16 + 8 = 32) and stops 6 before the copy button, which
  // leaves 224 - 6 - 32 = 186.
  EXPECT_EQ(ChildFrame::of(made->label()), (ShelfRect{32, 12, 186, 16}));
  EXPECT_EQ(made->copyIcon().geometry(), QRect(5, 5, 18, 18));
  // The same sums at a width of 40 would give 40 - 114 = -74; the width has to stop at zero
  // instead.
  EXPECT_EQ(ShelfClipboardChipView::layout({40, 40}).label.width, 0);
}

TEST_F(Chips, ASuccessfulCopyShowsTheCheckMarkUntilTheLastCopyIsOld) {
  auto made = chip(textSnapshot("hello"));
  std::vector<Uuid> copied;
  // The returned value tells the chip whether the copy worked; the check mark and the announcement
  // depend on it.
  made->onClick = [&](const ClipboardHistory::Item& item) {
    copied.push_back(item.id);
    return true;
  };
  // The press alone copies; no release is sent.
  mouse(*made, QEvent::MouseButtonPress, made->label().geometry().center());
  EXPECT_TRUE(made->isShowingCopyConfirmation());
  EXPECT_EQ(made->copyIcon().contentTint(), ShelfPalette::copyAccent());
  EXPECT_TRUE(made->copyFlashReset().isActive());
  EXPECT_EQ(made->copyFlashReset().interval(), 1200);
  EXPECT_EQ(announcer.announcements(), std::vector<std::string>{"클립보드에 복사했습니다."});

  // A second copy restarts the whole interval.
  QTest::qWait(0);
  // The copy button ends in the same onClick as a press on the chip, hence two entries in the
  // list.
  mouse(made->copyButton(), QEvent::MouseButtonPress, made->copyButton().rect().center());
  EXPECT_EQ(copied.size(), 2u);
  // A stopped QTimer reports -1 here, so the bound also shows that the timer is running. It leaves
  // 100 ms for a slow run.
  EXPECT_GT(made->copyFlashReset().remainingTime(), 1100);
  // Called directly so that the test need not wait out the 1200 ms.
  made->endCopyConfirmation();
  EXPECT_FALSE(made->isShowingCopyConfirmation());
  EXPECT_EQ(made->copyIcon().contentTint(), SystemColor::secondaryLabel());
}

TEST_F(Chips, AFailedCopyChangesNothing) {
  auto made = chip(textSnapshot("hello"));
  // No onClick is set yet, and the chip must report that as a failed press.
  EXPECT_FALSE(made->accessibilityPerformPress());
  made->onClick = [](const ClipboardHistory::Item&) { return false; };
  EXPECT_FALSE(ShelfAccessibility::performCustomAction(*made, QAccessibleActionInterface::pressAction()));
  EXPECT_FALSE(made->isShowingCopyConfirmation());
  EXPECT_FALSE(made->copyFlashReset().isActive());
  EXPECT_TRUE(announcer.announcements().empty());
}

TEST_F(Chips, DeleteDeletesWithoutCopyingAndTheRightButtonCopiesNothing) {
  auto made = chip(textSnapshot("hello"));
  int copies = 0;
  int deletes = 0;
  made->onClick = [&](const ClipboardHistory::Item&) { return ++copies > 0; };
  made->onDelete = [&](const ClipboardHistory::Item&) { ++deletes; };
  const QPoint remove = made->deleteButton().geometry().center();
  // The buttons take their own clicks, while a point on the label resolves to the chip itself,
  // which is why pressing the text copies.
  EXPECT_EQ(made->hitTest(remove), &made->deleteButton());
  EXPECT_EQ(made->hitTest(made->copyButton().geometry().center()), &made->copyButton());
  EXPECT_EQ(made->hitTest(made->label().geometry().center()), made.get());
  mouse(made->deleteButton(), QEvent::MouseButtonPress, made->deleteButton().rect().center());
  EXPECT_TRUE(ShelfAccessibility::performCustomAction(*made, "히스토리에서 삭제"));
  mouse(*made, QEvent::MouseButtonPress, {20, 20}, Qt::RightButton);
  // One deletion comes from the button and one from the accessibility action.
  EXPECT_EQ(deletes, 2);
  EXPECT_EQ(copies, 0);
}

TEST_F(Chips, OnlyCapturesOfFilesOfferToBeKeptOnTheShelf) {
  auto plain = chip(textSnapshot("hello"));
  EXPECT_EQ(plain->buildContextMenu(), nullptr);

  auto files = chip(PasteboardSnapshot(url("/home/u/a.txt")));
  const auto menu = files->buildContextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().front()->text().toStdString(), "선반에 보관");
  std::vector<PasteboardSnapshot> stored;
  files->onStore = [&](const PasteboardSnapshot& snapshot) { stored.push_back(snapshot); };
  // The returned action counts as the user's choice, so onStore runs with the chip's own snapshot.
  files->presentMenu = [](QMenu& shown, const QPoint&) { return shown.actions().front(); };
  contextMenu(*files, {20, 20});
  EXPECT_EQ(stored, std::vector<PasteboardSnapshot>{files->item().snapshot});
}

TEST_F(Chips, TheAccessibilityLabelNamesTheRank) {
  // The text is cut to 12 characters plus an ellipsis, while "second" fits whole. Ranks 1 and 2
  // have wordings of their own, and a chip without a rank names none.
  EXPECT_EQ(chip(textSnapshot("first capture text"), 1)->accessibleName().toStdString(), "복사 (가장 최근): first captur…");
  EXPECT_EQ(chip(textSnapshot("second"), 2)->accessibleName().toStdString(), "복사 (두 번째 최근): second");
  EXPECT_EQ(chip(textSnapshot("other"))->accessibleName().toStdString(), "복사: other");
}

TEST_F(Chips, ColoursComeFromThePaletteOrTheSystem) {
  auto made = chip(textSnapshot("hello"));
  EXPECT_EQ(made->inkColor(), SystemColor::label());
  EXPECT_EQ(made->secondaryTint(), SystemColor::secondaryLabel());
  EXPECT_EQ(made->typeIcon().contentTint(), SystemColor::secondaryLabel());
  EXPECT_EQ(made->backgroundColor(), SystemColor::clear());
  const auto palette = ShelfThemePalette::resolved(ShelfTheme::indigoStudio, DesktopAppearance::dark);
  made->setPalette(palette);
  made->applyColors();
  // The background is clear without a palette or hover, so the faint ink expected below needs
  // both.
  made->setHovered(true);
  EXPECT_EQ(made->backgroundColor(), palette.ink.withAlpha(0.04));
  EXPECT_EQ(made->separatorColor(), palette.ink.withAlpha(0.07));
  EXPECT_EQ(made->deleteButton().tintColor(), palette.mutedInk());
  EXPECT_EQ(made->copyIcon().contentTint(), palette.mutedInk());
}

TEST_F(Chips, TheShelfMayRebuildTheStripFromEveryHandler) {
  for (const bool fromMenu : {false, true}) {
    SCOPED_TRACE(fromMenu ? "store from the menu" : "delete button");
    // Ownership leaves the unique_ptr because the handler schedules the deletion itself; the
    // QPointer turns null once the chip is gone.
    QPointer<ShelfClipboardChipView> made = chip(PasteboardSnapshot(url("/home/u/a.txt"))).release();
    const auto rebuild = [&made] {
      made->hide();
      // Only schedules the deletion: the chip is still running the code that called the handler.
      made->deleteLater();
    };
    made->onDelete = [&](const ClipboardHistory::Item&) { rebuild(); };
    made->onStore = [&](const PasteboardSnapshot&) { rebuild(); };
    made->presentMenu = [](QMenu& shown, const QPoint&) { return shown.actions().front(); };
    if (fromMenu) {
      contextMenu(*made, {20, 20});
    } else {
      mouse(made->deleteButton(), QEvent::MouseButtonPress, made->deleteButton().rect().center());
    }
    // No event loop runs here, so the deferred deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made.isNull());
    // Does nothing when the chip is already gone; otherwise it keeps a failed run from leaking it.
    delete made.data();
  }
}

}  // namespace
