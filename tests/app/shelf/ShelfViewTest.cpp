#include "app/shelf/ShelfView.h"

#include "tests/app/shelf/ShelfFixtures.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfClipboardChipView.h"
#include "app/items/ShelfFileRowView.h"
#include "app/items/ShelfEmptyIllustrationView.h"
#include "app/items/ShelfGlassBackgroundView.h"
#include "app/items/ShelfIconButton.h"
#include "tests/app/items/FakeShelfItemServices.h"
#include "app/items/ShelfItemView.h"
#include "app/items/ShelfOperationPopUpButton.h"
#include "app/items/ShelfTrafficLight.h"
#include "app/items/ShelfTrafficLightGroup.h"
#include "app/shelf/ShelfOverlayView.h"
#include "app/shelf/ShelfResizeGrip.h"
#include "core/model/AppLocalization.h"
#include "platform/fake/FakeAnnouncer.h"
#include "platform/fake/FakeLogger.h"
#include "platform/fake/FakeScreenSpace.h"
#include "platform/fake/FakeWindowListSource.h"
#include "platform/qt/ChildFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <stdexcept>
#include <string>

using namespace trovane;
using namespace trovane::testing;

namespace {

// Sends a mouse event to the widget under a point of the view (Qt's own routing, propagation of
// ignored events included), as a real press would arrive.
struct Pointer {
  explicit Pointer(QWidget& view) : view(view) {}

  QWidget* target(QPoint inView) const {
    QWidget* child = view.childAt(inView);
    return child ? child : &view;
  }
  void send(QEvent::Type type, QPoint inView, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* receiver = type == QEvent::MouseButtonPress || !grabbed ? target(inView) : grabbed.data();
    if (type == QEvent::MouseButtonPress) grabbed = receiver;
    const QPointF local = receiver->mapFrom(&view, QPointF(inView));
    const QPointF global = view.mapToGlobal(QPointF(inView));
    QMouseEvent event(type, local, local, global, button, buttons, modifiers);
    QApplication::sendEvent(receiver, &event);
    if (type == QEvent::MouseButtonRelease) grabbed = nullptr;
  }
  void press(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
    send(QEvent::MouseButtonPress, p, button, button, modifiers);
  }
  void move(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
  void release(QPoint p, Qt::MouseButton button = Qt::LeftButton) { send(QEvent::MouseButtonRelease, p, button, Qt::NoButton); }

  QWidget& view;
  QPointer<QWidget> grabbed;
};

// A point in the view's bottom-left coordinates as Qt's top-left one.
QPoint qt(const ShelfView& view, double x, double y) { return QPoint(int(x), int(view.height() - y)); }

// A ceiling for slow trees on busy cores (the instrumented one reads a 100,000-name list for seconds), never a wait in itself.
template <typename Condition>
bool waitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class ShelfViewTest : public ::testing::Test {
 protected:
  ShelfViewTest()
      : language(AppLanguage::korean),
        screens({WindowSystemScreen{"screen", {0, 0, 1440, 900}, {0, 0, 1440, 900}}}),
        view(ShelfViewServices{.fileSystem = disk.fileSystem, .bookmarks = disk.bookmarks, .screenSpace = screens, .logger = &logger, .announcer = &announcer, .itemServices = items.services, .makePromisedFileIngestor = {}, .openForeignDropData = [this](const PendingDrop::Wire&) { return openDropData(); }, .pointerButtons = &buttons, .windowList = &windows}) {
    view.onEntriesChanged = [this](const std::vector<ShelfEntry>& entries) {
      ++entriesChanged;
      lastEntries = entries;
    };
    view.onPreferredSizeChanged = [this] { ++sizeRequests; };
    view.onRequestClose = [this] { ++closeRequests; };
    view.onLayoutResetRequested = [this] { ++layoutResets; };
    view.onStatusMessage = [this](const std::string& text) { statuses.push_back(text); };
    view.move(100, 100);
    view.show();
    view.layoutIfNeeded();
  }
  ~ShelfViewTest() override { DesktopPreferencesCenter::instance().setCurrent({}); }

  std::vector<Uuid> storeTexts(int count, const std::string& prefix = "text") {
    std::vector<Uuid> ids;
    for (int i = 0; i < count; ++i) {
      view.store(textSnapshot(prefix + std::to_string(i)), 0);
      ids.push_back(view.entries().back().id);
    }
    view.layoutIfNeeded();
    return ids;
  }
  ShelfFileRowView& rowAt(int index) { return *view.rows().at(static_cast<std::size_t>(index)); }
  // The centre of a widget in the view's Qt coordinates.
  QPoint centreOf(const QWidget& widget) { return widget.mapTo(&view, widget.rect().center()); }

  AppLocalization::OverrideLanguage language;
  FakePointerButtons buttons;
  FakeWindowListSource windows;
  FakeDisk disk;
  FakeScreenSpace screens;
  FakeLogger logger;
  FakeAnnouncer announcer;
  FakeShelfItemServices items{disk.fileSystem};
  ShelfView view;
  int entriesChanged = 0;
  int sizeRequests = 0;
  int closeRequests = 0;
  int layoutResets = 0;
  std::vector<ShelfEntry> lastEntries;
  std::vector<std::string> statuses;
  // The data another program's pending drop gives, made on the thread that reads it.
  std::function<std::unique_ptr<ForeignDropMimeData>()> openDropData = [] { return nullptr; };
};

// The data of another program's drop as a test scripts it: its formats, and whether its source
// went silent.
class ScriptedDropData final : public ForeignDropMimeData {
 public:
  // `pieceBytes`: a value read in pieces comes in pieces of this size, as a long transfer does.
  explicit ScriptedDropData(bool silent, std::size_t pieceBytes = 0) : pieceBytes_(pieceBytes) {
    if (silent) noteSourceWentSilent();
  }

  PiecesRead readInPieces(const QString& mimeType, const Piece& piece) const override {
    if (pieceBytes_ == 0) return ForeignDropMimeData::readInPieces(mimeType, piece);
    const QByteArray bytes = data(mimeType);
    const std::string_view value(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (std::size_t at = 0; at < value.size(); at += pieceBytes_) piece(value.substr(at, pieceBytes_));
    return PiecesRead::whole;
  }

 private:
  std::size_t pieceBytes_;
};

TEST_F(ShelfViewTest, AFreshViewIsEmptyAndLaidOutAsTheFrameTable) {
  EXPECT_TRUE(view.rows().empty());
  EXPECT_TRUE(view.chips().empty());
  EXPECT_EQ(view.operation(), TransferOperation::auto_);
  EXPECT_EQ(view.theme(), ShelfTheme::nativeTeal);
  EXPECT_EQ(view.fileArrangement(), ShelfFileArrangement::grid);
  EXPECT_EQ(view.displayedStatus(), std::nullopt);
  EXPECT_TRUE(view.canAutoHide());
  EXPECT_FALSE(view.emptyHintView().isHidden());
  EXPECT_FALSE(view.clearFilesButton().isEnabled());
  EXPECT_FALSE(view.undoClearButton().isEnabled());
  EXPECT_FALSE(view.selectFilesButton().isEnabled());
  EXPECT_EQ(ChildFrame::of(view.operationControl()), (ShelfRect{157, 575, 186, 36}));
  EXPECT_EQ(ChildFrame::of(view.trafficLightGroup()), (ShelfRect{18, 586, 52, 12}));
  EXPECT_EQ(ChildFrame::of(view.trafficLightGroup().zoomLight()), (ShelfRect{40, 0, 12, 12}));
  EXPECT_EQ(ChildFrame::of(view.clearFilesButton()), (ShelfRect{458, 578, 28, 28}));
  EXPECT_EQ(ChildFrame::of(view.fileScrollView()), (ShelfRect{22, 292, 456, 232}));
  EXPECT_EQ(ChildFrame::of(view.clipboardScrollView()), (ShelfRect{20, 14, 460, 216}));
  EXPECT_EQ(ChildFrame::of(view.emptyHintView()), (ShelfRect{160, 298, 180, 220}));
  EXPECT_EQ(view.accessibleName(), QString::fromUtf8("빈 Trovane 선반"));

  view.resize(500, 740);
  EXPECT_EQ(ChildFrame::of(view.fileScrollView()), (ShelfRect{22, 292, 456, 352}));
  EXPECT_EQ(ChildFrame::of(view.clipboardScrollView()), (ShelfRect{20, 14, 460, 216}));
}

TEST_F(ShelfViewTest, StoringBuildsRowsInDisplayOrderAndReportsOnce) {
  const auto paths = disk.files({"a.pdf", "b.pdf", "c.pdf"});
  view.store(filesSnapshot({paths[0]}), 0);
  entriesChanged = 0;
  sizeRequests = 0;
  view.store(filesSnapshot(paths), 0);
  view.layoutIfNeeded();
  EXPECT_EQ(entriesChanged, 1);
  EXPECT_EQ(sizeRequests, 1);
  ASSERT_EQ(view.rows().size(), 3u);
  EXPECT_TRUE(view.emptyHintView().isHidden());
  EXPECT_TRUE(view.clearFilesButton().isEnabled());
  EXPECT_EQ(view.accessibleName(), QString::fromUtf8("Trovane 선반"));

  view.togglePin(view.entries()[2].id);
  EXPECT_EQ(entriesChanged, 2);
  EXPECT_EQ(rowAt(0).item().id(), view.entries()[2].id) << "the pinned entry leads";
  // Two or more entries: the last two of the queue carry ranks 1 and 2.
  EXPECT_EQ(rowAt(0).recencyRank(), 1);
  EXPECT_EQ(rowAt(2).recencyRank(), 2);
  EXPECT_EQ(rowAt(1).recencyRank(), std::nullopt);
}

// A capture adds one chip and the oldest may drop out: the chips of the items kept stay the same
// widgets, in the history's order, with their ranks and spoken labels moved down.
TEST_F(ShelfViewTest, ACaptureAddsOneChipAndKeepsTheOthers) {
  const ClipboardHistory::Item older{Uuid::random(), textSnapshot("older")};
  const ClipboardHistory::Item old{Uuid::random(), textSnapshot("old")};
  view.setClipboardItems({old, older});
  ASSERT_EQ(view.chips().size(), 2u);
  const QPointer<ShelfClipboardChipView> oldChip = view.chips()[0];
  const QPointer<ShelfClipboardChipView> olderChip = view.chips()[1];
  EXPECT_EQ(oldChip->recencyRank(), 1);

  const ClipboardHistory::Item captured{Uuid::random(), textSnapshot("captured")};
  view.setClipboardItems({captured, old});
  view.layoutIfNeeded();
  ASSERT_EQ(view.chips().size(), 2u);
  EXPECT_EQ(view.chips()[0]->item().id, captured.id);
  EXPECT_EQ(view.chips()[0]->recencyRank(), 1);
  EXPECT_EQ(view.chips()[1].data(), oldChip.data()) << "the kept item's chip is not made again";
  EXPECT_EQ(oldChip->recencyRank(), 2);
  EXPECT_EQ(oldChip->accessibleName().toStdString(), "복사 (두 번째 최근): old");
  EXPECT_TRUE(olderChip.isNull() || olderChip->isHidden()) << "the dropped item's chip is retired";
  EXPECT_TRUE(waitFor([&] { return olderChip.isNull(); }));
  // Read by a screen reader in the order shown: the new chip's widget comes first.
  std::vector<QObject*> chipWidgets;
  for (QObject* child : view.chips()[0]->parent()->children()) {
    if (qobject_cast<ShelfClipboardChipView*>(child)) chipWidgets.push_back(child);
  }
  EXPECT_EQ(chipWidgets, (std::vector<QObject*>{view.chips()[0].data(), oldChip.data()}));
}

TEST_F(ShelfViewTest, CapacityOverflowIsDeliveredAndAnnouncedOnce) {
  storeTexts(19);
  statuses.clear();
  const int omissions = view.store(filesSnapshot(disk.files({"1", "2", "3"})), 0);
  EXPECT_EQ(omissions, 2);
  const std::string capacity = "선반이 가득 찼습니다 — 2개는 담지 않았습니다.";
  EXPECT_EQ(statuses, std::vector<std::string>{capacity});
  EXPECT_EQ(announcer.announcements(), std::vector<std::string>{capacity});
  view.reloadItems();
  EXPECT_EQ(statuses.size(), 1u) << "an unchanged line is not delivered again";
}

TEST_F(ShelfViewTest, InlineStatusIsDeliveredAlsoUnderTheRestartLossHint) {
  view.store(imageSnapshot(), 0);
  const std::string hint = "이미지 등 일부 스크랩 내용은 재시작하면 사라집니다";
  EXPECT_EQ(view.displayedStatus(), hint);
  statuses.clear();
  sizeRequests = 0;
  view.showInlineStatus("잠시");
  EXPECT_EQ(statuses, std::vector<std::string>{"잠시"});
  EXPECT_EQ(view.displayedStatus(), hint);
  EXPECT_EQ(sizeRequests, 1);
  view.showInlineStatus("");
  EXPECT_EQ(statuses.back(), "");
  EXPECT_EQ(announcer.announcements().back(), "잠시") << "an empty text is never announced";
}

TEST_F(ShelfViewTest, OperationAndThemeChanges) {
  storeTexts(2);
  const auto before = view.rows();
  view.setOperation(TransferOperation::auto_);
  EXPECT_EQ(view.rows(), before) << "the same operation without a status changes nothing";
  view.showInlineStatus("x");
  view.setOperation(TransferOperation::auto_);
  EXPECT_EQ(view.displayedStatus(), std::nullopt) << "with a status it clears it and rebuilds";
  EXPECT_NE(view.rows(), before);

  view.operationControl().onSelect(TransferOperation::copy);
  EXPECT_EQ(view.operation(), TransferOperation::copy);
  EXPECT_EQ(view.operationControl().selected(), TransferOperation::copy);
  EXPECT_EQ(rowAt(0).itemView().operation(), TransferOperation::copy);

  DesktopPreferencesCenter::instance().setCurrent({DesktopAppearance::dark, false, false});
  view.setTheme(ShelfTheme::indigoStudio);
  const auto dark = ShelfThemePalette::resolved(ShelfTheme::indigoStudio, DesktopAppearance::dark);
  EXPECT_EQ(view.palette(), dark);
  EXPECT_EQ(rowAt(0).itemView().themePalette(), dark);
  EXPECT_EQ(view.clearFilesButton().tintColor(), dark.mutedInk());
}

TEST_F(ShelfViewTest, HeaderButtonsClearUndoAndQuickSelect) {
  const auto ids = storeTexts(3);
  view.beginArrivals();
  const auto fresh = storeTexts(2, "new");
  EXPECT_EQ(view.selectFilesButton().accessibleName(), QString::fromUtf8("이번에 넣은 파일 선택"));
  Pointer pointer(view);
  pointer.press(centreOf(view.selectFilesButton()));
  pointer.release(centreOf(view.selectFilesButton()));
  EXPECT_EQ(view.selection().selectedIDs, std::set<Uuid>(fresh.begin(), fresh.end()));
  EXPECT_TRUE(view.row(fresh[0])->isSelected());
  EXPECT_FALSE(view.row(ids[0])->isSelected());

  entriesChanged = sizeRequests = 0;
  pointer.press(centreOf(view.clearFilesButton()));
  pointer.release(centreOf(view.clearFilesButton()));
  view.layoutIfNeeded();
  EXPECT_TRUE(view.entries().empty());
  EXPECT_EQ(entriesChanged, 1);
  EXPECT_EQ(sizeRequests, 0) << "the trash button keeps the panel's size";
  EXPECT_EQ(closeRequests, 0);
  EXPECT_TRUE(view.undoClearButton().isEnabled());

  pointer.press(centreOf(view.undoClearButton()));
  view.layoutIfNeeded();
  EXPECT_EQ(view.entries().size(), 5u);
  EXPECT_FALSE(view.undoClearButton().isEnabled());
}

TEST_F(ShelfViewTest, ClicksOnRowsSelectWithControlAndShift) {
  const auto ids = storeTexts(4);  // rows A B C D
  Pointer pointer(view);
  const auto click = [&](int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPoint at = centreOf(rowAt(row).itemView()) - QPoint(100, 0);
    pointer.press(at, modifiers);
    pointer.release(at);
  };
  click(0);
  EXPECT_EQ(view.selection().selectedIDs, std::set<Uuid>{ids[0]});
  click(3, Qt::ShiftModifier);
  EXPECT_EQ(view.selection().count(), 4u);
  EXPECT_EQ(view.selectionAnchorID(), ids[0]);
  EXPECT_TRUE(rowAt(2).isSelected());
  click(1, Qt::ControlModifier);
  EXPECT_FALSE(view.selection().isSelected(ids[1]));
  EXPECT_FALSE(rowAt(1).isSelected());
  click(2);
  EXPECT_EQ(view.selection().selectedIDs, std::set<Uuid>{ids[2]}) << "a plain click on a selected row selects it alone on release";
}

TEST_F(ShelfViewTest, ADropIsTakenAsACopyAndStoredAsRows) {
  const auto paths = disk.files({"one.pdf", "two.pdf"});
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(paths[0])), QUrl::fromLocalFile(QString::fromStdString(paths[1]))});
  const QPoint at(250, 400);
  ASSERT_TRUE(view.canAutoHide()) << "an empty shelf";
  QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  enter.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(&view, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << "a move would let the source delete what the shelf references";
  EXPECT_TRUE(view.isDragOverShelf());
  EXPECT_TRUE(view.overlay().isGlowVisible());
  // The glow and the border in the theme's accent, not the desktop's.
  const ShelfThemePalette colours = view.palette();
  EXPECT_EQ(view.overlay().dropAppearance().glow, colours.accent.withAlpha(0.12).resolved());
  EXPECT_EQ(view.overlay().dropAppearance().border, colours.accent.resolved());
  EXPECT_EQ(view.overlay().dropAppearance().borderWidth, 1.5);
  EXPECT_FALSE(view.canAutoHide());

  QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  drop.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(&view, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  // Answered and the glow gone at once; the rows land once their files are read off the GUI thread.
  EXPECT_FALSE(view.isDragOverShelf());
  EXPECT_FALSE(view.overlay().isGlowVisible());
  EXPECT_EQ(view.overlay().dropAppearance().border, colours.ink.withAlpha(0.14).resolved());
  EXPECT_EQ(view.overlay().dropAppearance().borderWidth, 1.0);
  EXPECT_TRUE(view.hasPendingDrops());
  EXPECT_FALSE(view.canAutoHide()) << "the empty shelf is about to take the drop's rows";
  ASSERT_TRUE(waitFor([&] { return !view.hasPendingDrops(); }));
  view.layoutIfNeeded();
  EXPECT_EQ(view.rows().size(), 2u);
  EXPECT_EQ(entriesChanged, 1);
  EXPECT_FALSE(view.isDragOverShelf());

  view.refuseDrops();
  EXPECT_FALSE(view.acceptDrops());
}

// Another program's drop, taken from the toolkit: read off the GUI thread, and answered "taken"
// only once its rows are on the shelf; refused, with a line for the user when its source went
// silent, when nothing of it can land, when the shelf had refused the drag, or when it was refused
// meanwhile (the program quitting).
TEST_F(ShelfViewTest, AnotherProgramsDropIsAnsweredOnceByItsOwnOutcome) {
  struct Case {
    const char* name;
    bool dragEntered;
    bool silent;
    bool offersFiles;
    bool refusedMeanwhile;
    bool answer;
    std::size_t rows;
    bool toldTheUser;
  };
  const Case cases[] = {
      {"files that land", true, false, true, false, true, 2, false},
      {"a source that went silent", true, true, false, false, false, 0, true},
      {"nothing readable", true, false, false, false, false, 0, false},
      {"a drag the shelf refused", false, false, true, false, false, 0, false},
      {"refused meanwhile", true, false, true, true, false, 0, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    view.clearFilesKeepingShelf();
    ASSERT_TRUE(waitFor([&] { return !view.hasPendingDrops(); }));
    statuses.clear();
    const auto paths = disk.files({std::string(each.name) + " one", std::string(each.name) + " two"});
    openDropData = [&] {
      auto data = std::make_unique<ScriptedDropData>(each.silent);
      if (each.offersFiles) {
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(paths[0])), QUrl::fromLocalFile(QString::fromStdString(paths[1]))});
      } else {
        data->setData(QStringLiteral("application/x-unknown"), QByteArray("?"));
      }
      return std::unique_ptr<ForeignDropMimeData>(std::move(data));
    };
    if (each.dragEntered) {
      QMimeData offered;
      offered.setUrls({QUrl::fromLocalFile(QString::fromStdString(paths[0]))});
      QDragEnterEvent enter(QPoint(250, 400), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&view, &enter);
      ASSERT_TRUE(enter.isAccepted());
    }
    std::vector<bool> answers;
    std::size_t rowsWhenAnswered = 0;
    auto drop = std::make_shared<PendingDrop>(PendingDrop::Wire{}, PendingDrop::Target::shelf,
                                              [&](const PendingDrop::Wire&, bool taken) {
                                                answers.push_back(taken);
                                                rowsWhenAnswered = view.entries().size();
                                              });
    view.takeForeignDrop(drop);
    EXPECT_FALSE(view.isDragOverShelf()) << "the drop ends the hover at once";
    if (each.dragEntered) {
      EXPECT_TRUE(answers.empty()) << "no answer before the drop's outcome";
    }
    if (each.refusedMeanwhile) drop->refuse();
    ASSERT_TRUE(waitFor([&] { return !view.hasPendingDrops(); }));
    EXPECT_EQ(answers, std::vector<bool>{each.answer}) << "answered exactly once";
    EXPECT_EQ(view.entries().size(), each.rows);
    if (each.answer) {
      EXPECT_EQ(rowsWhenAnswered, each.rows) << "\"taken\" only once the rows are on the shelf";
    }
    EXPECT_EQ(!statuses.empty() && statuses.back() == PromisedFileIngestor::failureLine(), each.toldTheUser);
  }
}

// Another program's drop is answered "taken" only when the shelf kept some of it: a full shelf,
// files already there and files that are not there keep nothing, and the source hears "refused"
// (a full shelf still says so). Dead names among live ones take no place.
TEST_F(ShelfViewTest, AnotherProgramsDropThatKeepsNothingIsRefused) {
  struct Case {
    const char* name;
    int textsOnShelf;
    std::vector<std::string> onShelf;
    std::vector<std::string> dropped;
    bool answer;
    std::vector<std::string> landed;
    std::vector<std::string> statuses;
  };
  const Case cases[] = {
      {"a full shelf", 20, {}, {"a", "b", "c"}, false, {}, {"선반이 가득 찼습니다 — 3개는 담지 않았습니다."}},
      {"files already on the shelf", 0, {"a", "b"}, {"a", "b"}, false, {"a", "b"}, {}},
      {"files that are not there", 0, {}, {"gone-1", "gone-2"}, false, {}, {}},
      {"one file that is not there", 0, {}, {"gone-1"}, false, {}, {}},
      {"live files among dead ones", 0, {}, {"gone-1", "a", "gone-2", "b"}, true, {"a", "b"}, {}},
      {"one live file among dead ones", 19, {}, {"gone-1", "a", "gone-2", "b"}, true, {"a"},
       {"선반이 가득 찼습니다 — 1개는 담지 않았습니다."}},
  };
  disk.files({"a", "b", "c"});
  const auto uriList = [](const std::vector<std::string>& names) {
    std::string list;
    for (const auto& name : names) list += QUrl::fromLocalFile(QString::fromStdString("/shelf/" + name)).toEncoded().toStdString() + "\r\n";
    return QByteArray::fromStdString(list);
  };
  const auto dropFiles = [&](const std::vector<std::string>& names) {
    openDropData = [list = uriList(names)] {
      auto data = std::make_unique<ScriptedDropData>(false);
      data->setData(QStringLiteral("text/uri-list"), list);
      return std::unique_ptr<ForeignDropMimeData>(std::move(data));
    };
    QMimeData offered;
    offered.setData(QStringLiteral("text/uri-list"), QByteArray());
    QDragEnterEvent enter(QPoint(250, 400), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    std::vector<bool> answers;
    // Kept as the drop layer keeps it until it is answered.
    const auto drop = std::make_shared<PendingDrop>(PendingDrop::Wire{}, PendingDrop::Target::shelf,
                                                    [&](const PendingDrop::Wire&, bool taken) { answers.push_back(taken); });
    view.takeForeignDrop(drop);
    EXPECT_TRUE(waitFor([&] { return !view.hasPendingDrops(); }));
    return answers;
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    view.confirmClearItems();
    storeTexts(each.textsOnShelf);
    if (!each.onShelf.empty()) {
      ASSERT_EQ(dropFiles(each.onShelf), std::vector<bool>{true});
    }
    statuses.clear();
    EXPECT_EQ(dropFiles(each.dropped), std::vector<bool>{each.answer});
    std::vector<std::string> landed;
    for (const auto& entry : view.entries()) {
      if (const auto url = entry.snapshot.firstFileURL()) landed.push_back(url->lastPathComponent());
    }
    EXPECT_EQ(landed, each.landed);
    EXPECT_EQ(statuses, each.statuses);
  }
}

// A hundred thousand names of which one in a hundred is a file that is there: the first twenty
// files that are there land, in order, and the drop is taken.
TEST_F(ShelfViewTest, AHundredThousandMostlyDeadNamesLandTheFirstTwentyLiveFiles) {
  std::string list;
  for (int index = 0; index < 100'000; ++index) {
    const std::string name = "file-" + std::to_string(index);
    if (index % 100 == 99) disk.files({name});
    list += "file:///shelf/" + name + "\r\n";
  }
  openDropData = [&] {
    auto data = std::make_unique<ScriptedDropData>(false, 64 * 1024);
    data->setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(list));
    return std::unique_ptr<ForeignDropMimeData>(std::move(data));
  };
  QMimeData offered;
  offered.setData(QStringLiteral("text/uri-list"), QByteArray());
  QDragEnterEvent enter(QPoint(250, 400), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &enter);
  std::vector<bool> answers;
  const auto drop = std::make_shared<PendingDrop>(PendingDrop::Wire{}, PendingDrop::Target::shelf,
                                                  [&](const PendingDrop::Wire&, bool taken) { answers.push_back(taken); });
  view.takeForeignDrop(drop);
  ASSERT_TRUE(waitFor([&] { return !view.hasPendingDrops(); }));
  EXPECT_EQ(answers, std::vector<bool>{true});
  std::vector<std::string> landed;
  for (const auto& entry : view.entries()) landed.push_back(entry.snapshot.firstFileURL()->lastPathComponent());
  std::vector<std::string> expected;
  for (int index = 99; index < 2000; index += 100) expected.push_back("file-" + std::to_string(index));
  EXPECT_EQ(landed, expected);
}

// A long list dropped by another program (read in pieces, as it crosses) lands its first files
// that are not on the shelf yet, in order and each once, and the shelf counts the rest as it would
// have counted them with the whole list kept: each distinct file once, none of its own.
TEST_F(ShelfViewTest, AnotherProgramsLongListLandsItsFirstNewFilesAndCountsTheRest) {
  const auto held = disk.files({"held-0", "held-1"});
  std::vector<std::string> names;
  for (int index = 0; index < 100; ++index) names.push_back("file-" + std::to_string(index));
  const auto files = disk.files(names);
  const auto answerOf = [&](const std::shared_ptr<PendingDrop>& drop, std::vector<bool>& answers) {
    view.takeForeignDrop(drop);
    EXPECT_TRUE(waitFor([&] { return !view.hasPendingDrops(); }));
    return answers;
  };
  const auto enter = [&] {
    QMimeData offered;
    offered.setData(QStringLiteral("text/uri-list"), QByteArray());
    QDragEnterEvent event(QPoint(250, 400), Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
    ASSERT_TRUE(event.isAccepted());
  };
  const auto uri = [](const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded().toStdString(); };

  // Two files on the shelf first.
  openDropData = [&] {
    auto data = std::make_unique<ScriptedDropData>(false);
    data->setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(uri(held[0]) + "\r\n" + uri(held[1]) + "\r\n"));
    return std::unique_ptr<ForeignDropMimeData>(std::move(data));
  };
  enter();
  std::vector<bool> answers;
  const auto makeDrop = [&] {
    return std::make_shared<PendingDrop>(PendingDrop::Wire{}, PendingDrop::Target::shelf,
                                         [&](const PendingDrop::Wire&, bool taken) { answers.push_back(taken); });
  };
  EXPECT_EQ(answerOf(makeDrop(), answers), std::vector<bool>{true});
  ASSERT_EQ(view.entries().size(), 2u);
  statuses.clear();
  answers.clear();

  // The list names a held file early and late, repeats a file, and has a comment and a link.
  std::string list = "# dragged from a file manager\r\n" + uri(files[0]) + "\r\n" + uri(held[0]) + "\r\n";
  for (int index = 1; index < 100; ++index) {
    list += uri(files[static_cast<std::size_t>(index)]) + "\r\n";
    if (index == 60) list += uri(held[1]) + "\r\nhttps://example.com/page\r\n";
  }
  list += uri(files[3]) + "\r\n";
  openDropData = [&] {
    auto data = std::make_unique<ScriptedDropData>(false, 7);
    data->setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(list));
    return std::unique_ptr<ForeignDropMimeData>(std::move(data));
  };
  enter();
  EXPECT_EQ(answerOf(makeDrop(), answers), std::vector<bool>{true});
  std::vector<std::string> landed;
  for (const auto& entry : view.entries()) {
    if (const auto url = entry.snapshot.firstFileURL()) landed.push_back(url->lastPathComponent());
  }
  std::vector<std::string> expected{"held-0", "held-1"};
  for (int index = 0; index < 18; ++index) expected.push_back("file-" + std::to_string(index));
  EXPECT_EQ(landed, expected);
  // file-18 to file-99: the held files and the repeat take no count.
  EXPECT_EQ(statuses, std::vector<std::string>{"선반이 가득 찼습니다 — 82개는 담지 않았습니다."});
}

// Drops made while an earlier one's files are still being read land after it, in the order they
// came, each under the shelf's rules as they hold when it lands.
TEST_F(ShelfViewTest, DropsLandInTheOrderTheyCameAndCountWhatDidNotFit) {
  storeTexts(15);
  statuses.clear();
  const auto first = disk.files({"a0", "a1", "a2"});
  const auto second = disk.files({"b0", "b1", "b2", "b3", "b4"});
  const auto drop = [&](const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(250, 400), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    QDropEvent event(QPointF(250, 400), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
    EXPECT_TRUE(event.isAccepted());
  };
  drop(first);
  drop({second[0], first[1], second[1], second[2], second[3], second[4]});
  EXPECT_EQ(view.entries().size(), 15u) << "nothing lands while the drops' events run";

  ASSERT_TRUE(waitFor([&] { return !view.hasPendingDrops(); }));
  std::vector<std::string> landed;
  for (const auto& entry : view.entries()) {
    if (const auto url = entry.snapshot.firstFileURL()) landed.push_back(url->lastPathComponent());
  }
  EXPECT_EQ(landed, (std::vector<std::string>{"a0", "a1", "a2", "b0", "b1"}));
  // a1 is refused as a duplicate and takes no room; b2, b3 and b4 do not fit.
  EXPECT_EQ(statuses, std::vector<std::string>{"선반이 가득 찼습니다 — 3개는 담지 않았습니다."});
}

// The shelf checks its rows' services when it is made, not when its first row is.
TEST(ShelfViewWiring, AShelfMadeWithAnIncompleteItemSetSaysWhatIsMissing) {
  FakeDisk disk;
  FakeScreenSpace screens({WindowSystemScreen{"screen", {0, 0, 1440, 900}, {0, 0, 1440, 900}}});
  FakeShelfItemServices items{disk.fileSystem};
  ShelfItemServices incomplete = items.services;
  incomplete.fileTags = nullptr;
  try {
    ShelfView view(ShelfViewServices{
        .fileSystem = disk.fileSystem, .bookmarks = disk.bookmarks, .screenSpace = screens, .itemServices = incomplete});
    ADD_FAILURE() << "the shelf was made without a tag service";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("ShelfView"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("fileTags"), std::string::npos) << error.what();
  }
}

TEST_F(ShelfViewTest, TrafficLightsHideAndZoom) {
  Pointer pointer(view);
  pointer.press(centreOf(view.trafficLightGroup().closeLight()));
  EXPECT_EQ(closeRequests, 1);
  pointer.press(centreOf(view.trafficLightGroup().zoomLight()));
  EXPECT_TRUE(view.isExpanded());
  view.cancelAllItems();
  EXPECT_EQ(closeRequests, 2) << "an empty shelf closes at once";
  int clearAndClose = 0;
  view.onRequestClearAndClose = [&] { ++clearAndClose; };
  storeTexts(1);
  view.cancelAllItems();
  EXPECT_EQ(clearAndClose, 1);
  view.confirmClearItems();
  EXPECT_EQ(closeRequests, 3);
  EXPECT_FALSE(view.isExpanded());
  EXPECT_EQ(layoutResets, 1);
}

TEST_F(ShelfViewTest, AMarqueeDrawnWithTheMouseSelectsRowsAndAControlMarqueeAdds) {
  const auto ids = storeTexts(5);  // a list of five rows from the top of the file area down to 336
  ASSERT_EQ(view.fileArrangement(), ShelfFileArrangement::list);
  view.applySelection(ShelfSelection({ids[4]}));
  Pointer pointer(view);
  // Rows span the file area's width: the band starts on the empty space below them.
  const QPoint start = qt(view, 300, 300);
  pointer.press(start);
  EXPECT_TRUE(view.selection().isEmpty()) << "a plain press on the file area clears at once";
  pointer.move(qt(view, 310, 500));
  EXPECT_FALSE(view.selection().isEmpty());
  EXPECT_TRUE(view.overlay().marquee().has_value());
  const auto selected = view.selection();
  pointer.release(qt(view, 310, 500));
  EXPECT_FALSE(view.overlay().marquee().has_value());
  EXPECT_EQ(view.selection(), selected) << "the selection stays";

  view.applySelection(ShelfSelection({ids[0]}));
  pointer.press(start, Qt::ControlModifier);
  pointer.move(qt(view, 310, 310));
  EXPECT_TRUE(view.selection().isSelected(ids[0])) << "a Control marquee only adds";
  pointer.release(qt(view, 310, 310));

  // A click without movement on empty file-area space clears and saves nothing.
  int frames = 0;
  view.onManualFrameChangeEnded = [&](ShelfRect) { ++frames; };
  pointer.press(start);
  pointer.release(start);
  EXPECT_TRUE(view.selection().isEmpty());
  EXPECT_EQ(frames, 0);
}

TEST_F(ShelfViewTest, CornersResizeAndTheBackgroundMovesThePanel) {
  storeTexts(30 / 3);
  std::vector<std::tuple<ShelfResizeCorner, ShelfRect, ShelfPoint, ShelfPoint>> steps;
  std::vector<ShelfRect> ended;
  view.onManualResize = [&](ShelfResizeCorner corner, ShelfRect frame, ShelfPoint start, ShelfPoint now) {
    steps.emplace_back(corner, frame, start, now);
    // The controller resizes the panel: here it grows it by the pointer's travel to the left.
    view.resize(int(frame.width + (start.x - now.x)), int(frame.height));
  };
  view.onManualFrameChangeEnded = [&](ShelfRect frame) { ended.push_back(frame); };
  Pointer pointer(view);
  const ShelfRect startFrame = screens.coordinates().toShelf(
      WindowSystemRect{double(view.geometry().x()), double(view.geometry().y()), 500, 620});

  // The bottom-left corner lies over the file rows' column but the corner wins over a row.
  pointer.press(qt(view, 5, 5));
  pointer.move(qt(view, -5, 5));
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(std::get<0>(steps[0]), ShelfResizeCorner::bottomLeft);
  EXPECT_EQ(std::get<1>(steps[0]), startFrame);
  pointer.release(qt(view, -5, 5));
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].width, 510);

  // Back to its start before release: nothing saved.
  ended.clear();
  pointer.press(qt(view, 5, 5));
  pointer.move(qt(view, -20, 5));
  pointer.move(qt(view, 5, 5));
  view.resize(510, 620);
  pointer.release(qt(view, 5, 5));
  EXPECT_TRUE(ended.empty());

  // The header band moves the panel, beyond the screen if the pointer goes there.
  const QPoint origin = view.geometry().topLeft();
  pointer.press(qt(view, 250, 560));
  pointer.move(qt(view, 250 - 400, 560 + 300));
  EXPECT_EQ(view.geometry().topLeft(), origin + QPoint(-400, -300));
  pointer.release(qt(view, 250 - 400, 560 + 300));
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].origin(), (ShelfPoint{startFrame.x - 400, startFrame.y + 300}));
}

TEST_F(ShelfViewTest, ARightPressChangesNoSelectionAndStartsNoGesture) {
  const auto ids = storeTexts(5);
  view.applySelection(ShelfSelection({ids[1]}));
  Pointer pointer(view);
  pointer.press(qt(view, 300, 300), Qt::NoModifier, Qt::RightButton);
  pointer.move(qt(view, 310, 500));
  pointer.release(qt(view, 310, 500), Qt::RightButton);
  EXPECT_EQ(view.selection(), ShelfSelection({ids[1]}));
  EXPECT_FALSE(view.marquee().isRunning());
}

TEST_F(ShelfViewTest, QtRoutesPressesAsTheHitTestAnswers) {
  storeTexts(6);
  std::vector<ClipboardHistory::Item> clips;
  for (int i = 0; i < 3; ++i) clips.push_back({Uuid::random(), textSnapshot("clip" + std::to_string(i))});
  view.setClipboardItems(clips);
  view.layoutIfNeeded();
  for (double y = 2; y < 620; y += 13) {
    for (double x = 2; x < 500; x += 17) {
      const auto answer = view.hitTarget({x, y});
      QWidget* routed = view.childAt(qt(view, x, y));
      SCOPED_TRACE(::testing::Message() << "at " << x << ", " << y);
      switch (answer.target) {
        case ShelfHitTest::Target::headerControl: {
          ASSERT_NE(routed, nullptr);
          const auto controls = {static_cast<QWidget*>(&view.trafficLightGroup()), static_cast<QWidget*>(&view.operationControl()),
                                 static_cast<QWidget*>(&view.clearFilesButton()), static_cast<QWidget*>(&view.undoClearButton()),
                                 static_cast<QWidget*>(&view.selectFilesButton())};
          EXPECT_TRUE(std::any_of(controls.begin(), controls.end(), [&](QWidget* c) { return c == routed || c->isAncestorOf(routed); }));
          break;
        }
        case ShelfHitTest::Target::clipboardChip:
          EXPECT_TRUE(view.chips()[std::size_t(answer.index)]->isAncestorOf(routed) || routed == view.chips()[std::size_t(answer.index)]);
          break;
        case ShelfHitTest::Target::fileRow: {
          QWidget* row = view.rows()[std::size_t(answer.index)];
          EXPECT_TRUE(routed == row || row->isAncestorOf(routed));
          break;
        }
        case ShelfHitTest::Target::resizeCorner:
          // A grip, or a part of the view that lets the press through to the view.
          EXPECT_TRUE(routed == nullptr || qobject_cast<ShelfResizeGrip*>(routed) ||
                      view.clipboardScrollView().isAncestorOf(routed));
          break;
        default: {
          const bool isRowOrChip = std::any_of(view.rows().begin(), view.rows().end(), [&](const auto& r) { return r == routed || r->isAncestorOf(routed); });
          EXPECT_FALSE(isRowOrChip);
        }
      }
    }
  }
}

// Rebuilding from inside the rows' and chips' own handlers, and while nested loops run, must not
// delete a widget that is still running code: under ASan a use after free fails here.
TEST_F(ShelfViewTest, RebuildsFromInsideHandlersNeverDeleteARunningWidget) {
  const auto ids = storeTexts(3);
  Pointer pointer(view);
  // The remove button: its handler removes its own row.
  ShelfFileRowView& first = rowAt(0);
  pointer.press(centreOf(first.itemView().cancelButton()));
  EXPECT_EQ(view.entries().size(), 2u);
  view.layoutIfNeeded();
  // The pin button rebuilds every row, its own included.
  ShelfFileRowView& second = rowAt(0);
  pointer.press(centreOf(second.pinButton()));
  EXPECT_TRUE(view.entries()[0].isPinned() || view.entries()[1].isPinned());
  // A chip deleted from its own delete button.
  std::vector<ClipboardHistory::Item> clips{{Uuid::random(), textSnapshot("one")}, {Uuid::random(), textSnapshot("two")}};
  view.onClipboardChipDeleted = [&](const ClipboardHistory::Item& item) {
    std::erase_if(clips, [&](const auto& clip) { return clip.id == item.id; });
    view.setClipboardItems(clips);
  };
  view.onClipboardChipClicked = [&](const ClipboardHistory::Item&) {
    view.setClipboardItems({});
    return true;
  };
  view.setClipboardItems(clips);
  view.layoutIfNeeded();
  pointer.press(centreOf(view.chips()[0]->deleteButton()));
  EXPECT_EQ(view.chips().size(), 1u);
  pointer.press(centreOf(*view.chips()[0]));
  pointer.release(centreOf(*view.chips()[0]));
  EXPECT_TRUE(view.chips().empty());

  // A menu's nested loop during which the rows and chips are rebuilt.
  view.setClipboardItems({{Uuid::random(), filesSnapshot(disk.files({"menu.pdf"}))}});
  view.layoutIfNeeded();
  QPointer<ShelfClipboardChipView> chip = view.chips()[0].data();
  chip->presentMenu = [&](QMenu&, const QPoint&) -> QAction* {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
      view.setClipboardItems({});
      view.store(textSnapshot("during the menu"), 0);
      QTimer::singleShot(10, &loop, &QEventLoop::quit);
    });
    loop.exec();
    return nullptr;
  };
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, chip->rect().center(), chip->mapToGlobal(chip->rect().center()));
  QApplication::sendEvent(chip, &menuEvent);
  EXPECT_TRUE(view.chips().empty());
  EXPECT_TRUE(waitFor([&] { return !chip; })) << "the retired chip is deleted once the menu returned";
}

// A rebuild asked for while a row's drag-out runs waits until the drag returns: the dragged row
// (and the drag's own nested loop inside it) stays alive, then the rows are rebuilt once.
TEST_F(ShelfViewTest, ARebuildDuringADragOutWaitsForTheDragToReturn) {
  storeTexts(2);
  ShelfFileRowView& dragged = rowAt(0);
  QPointer<ShelfFileRowView> draggedRow(&dragged);
  std::vector<QPointer<ShelfFileRowView>> rowsDuringDrag;
  bool ran = false;
  dragged.itemView().runDrag = [&](std::unique_ptr<QMimeData>, Qt::DropActions) {
    ran = true;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
      view.store(textSnapshot("during the drag"), 0);
      // The other row's remove button, pressed while the drag runs.
      Pointer(view).press(centreOf(rowAt(1).itemView().cancelButton()));
      QTimer::singleShot(120, &loop, [&] {
        rowsDuringDrag = view.rows();
        loop.quit();
      });
    });
    loop.exec();
    EXPECT_TRUE(draggedRow) << "the dragged row outlives every rebuild asked for during its drag";
    return Qt::IgnoreAction;
  };
  Pointer pointer(view);
  const QPoint start = centreOf(dragged.itemView());
  pointer.press(start);
  pointer.move(start + QPoint(12, 0));
  ASSERT_TRUE(ran);
  EXPECT_EQ(rowsDuringDrag.size(), 2u) << "no rows were rebuilt while the drag ran";
  EXPECT_TRUE(std::all_of(rowsDuringDrag.begin(), rowsDuringDrag.end(), [](const auto& row) { return !row.isNull(); }));
  pointer.release(start + QPoint(12, 0));
  EXPECT_EQ(view.entries().size(), 2u);
  ASSERT_TRUE(waitFor([&] { return view.rows().size() == 2u && !draggedRow; }))
      << "after the drag the rows are rebuilt and the old ones deleted";
  const auto& titles = view.entries();
  EXPECT_TRUE(std::any_of(titles.begin(), titles.end(),
                          [](const ShelfEntry& entry) { return entry.snapshot.displayTitle() == "during the drag"; }));
}

}  // namespace
