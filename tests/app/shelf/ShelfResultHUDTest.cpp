// The result display: its placement beside the pointer, its size from the message, and its
// timing (a newer result always gets its full time).
#include "app/items/DesktopPreferencesCenter.h"
#include "app/shelf/ShelfResultHUD.h"
#include "app/items/ShelfThemePalette.h"
#include "platform/fake/FakeScreenSpace.h"

#include "tests/support/ProcessEventsUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace trovane {
namespace {

using Layout = ShelfResultHUDLayout;

TEST(ShelfResultHUDLayoutTest, HangsBelowRightOfThePointerAndStaysOnTheScreen) {
  const ShelfRect visible{0, 0, 1440, 900};
  const ShelfSize size{300, 80};
  struct Case {
    const char* name;
    ShelfPoint pointer;
    ShelfPoint origin;
  };
  const Case cases[] = {
      {"middle", {700, 450}, {718, 352}},
      {"right edge: to the left", {1430, 450}, {1112, 352}},
      {"bottom edge: above", {700, 20}, {718, 38}},
      {"bottom right corner: both", {1430, 20}, {1112, 38}},
      {"top left corner: held inside", {-50, 2000}, {12, 808}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Layout::frame(c.pointer, size, visible), (ShelfRect{c.origin.x, c.origin.y, 300, 80})) << c.name;
  }
  // Larger than the room: the left and bottom edges sit on the inset bounds.
  EXPECT_EQ(Layout::frame({50, 50}, {500, 300}, {0, 0, 400, 200}), (ShelfRect{12, 12, 500, 300}));
}

// The display's size from the message's size on one line and its wrapped height (given here):
// narrow for a short message; wrapped within 70 % of the screen, at most 780 wide, over as many
// lines as it takes; cut only by a screen too low for the whole text.
TEST(ShelfResultHUDLayoutTest, SizesTheDisplayFromTheMessage) {
  struct Case {
    const char* name;
    ShelfSize text;  // on one line
    std::optional<ShelfSize> screen;
    double wrapped;  // the height the text takes at the asked width
    double asked;    // the width the text is wrapped to
    ShelfSize panel;
  };
  const Case cases[] = {
      {"a short message: 93 + 44 wide", {40, 24}, ShelfSize{1440, 900}, 24, 44, {137, 67}},
      {"one line, just inside the text area of 1024 by 768 (716 wide, area 623)", {619, 24}, ShelfSize{1024, 768}, 24,
       623, {716, 67}},
      {"a line break in a short message: both lines", {120, 24}, ShelfSize{1024, 768}, 48, 124, {217, 82}},
      {"just past it on 1024 by 768: wrapped to the area", {620, 24}, ShelfSize{1024, 768}, 48, 623, {716, 82}},
      {"too wide for 1440 by 900: 780 wide, text area 687, every line", {2000, 24}, ShelfSize{1440, 900}, 200, 687,
       {780, 234}},
      {"a wrapped height between whole pixels is rounded up", {2000, 24}, ShelfSize{1440, 900}, 47.2, 687, {780, 82}},
      {"a Korean line is taller (its fallback font)", {900, 29}, ShelfSize{1024, 768}, 58, 623, {716, 92}},
      {"a screen too low for the whole text: the lines that fit between its insets (3)", {2000, 24}, ShelfSize{1440, 150},
       200, 687, {780, 106}},
      {"no screen: 780 wide and four lines", {2000, 24}, std::nullopt, 200, 687, {780, 130}},
      {"a narrow screen: 70 % of its width", {2000, 24}, ShelfSize{801, 600}, 48, 467, {560, 82}},
  };
  for (const Case& c : cases) {
    std::vector<double> asked;
    const auto content = Layout::content(c.text, c.screen, [&](double width) {
      asked.push_back(width);
      return c.wrapped;
    });
    EXPECT_EQ(content.panelSize, c.panel) << c.name;
    EXPECT_EQ(asked, std::vector<double>{c.asked}) << c.name;
    // The label fills the text column and sits in the middle; the icon in the middle of its side.
    const double textHeight = content.panelSize.height - 34 > 33 ? content.panelSize.height - 34 : std::ceil(c.text.height);
    EXPECT_EQ(content.labelFrame, (ShelfRect{69, (c.panel.height - textHeight) / 2, c.panel.width - 93, textHeight}))
        << c.name;
    EXPECT_EQ(content.iconFrame, (ShelfRect{24, (c.panel.height - 33) / 2, 33, 33})) << c.name;
    EXPECT_EQ(content.badgeFrame, (ShelfRect{17, (c.panel.height - 33) / 2 - 7, 47, 47})) << c.name;
  }
}

TEST(ShelfResultHUDLayoutTest, ALongerMessageStaysLongEnoughToRead) {
  using std::chrono::milliseconds;
  const struct {
    const char* name;
    double textWidth;
    milliseconds least;
    milliseconds stays;
  } cases[] = {
      {"nothing to read", 0, milliseconds(1200), milliseconds(1200)},
      {"a word or two", 120, milliseconds(1200), milliseconds(1200)},
      {"where reading starts to take longer", 126, milliseconds(1200), milliseconds(1200)},
      {"a little past it", 144, milliseconds(1200), milliseconds(1300)},
      {"a sentence: half a second and 180 points a second", 720, milliseconds(1200), milliseconds(4500)},
      {"four wrapped lines", 4 * 687, milliseconds(1200), milliseconds(15767)},
      {"a launch notice keeps its longer least time", 720, milliseconds(8000), milliseconds(8000)},
      {"a long launch notice stays longer still", 1800, milliseconds(8000), milliseconds(10500)},
  };
  for (const auto& c : cases) EXPECT_EQ(Layout::readingTime(c.textWidth, c.least), c.stays) << c.name;
}

TEST(ShelfResultHUDLayoutTest, TheTargetScreenHoldsThePointerElseItIsTheMainScreen) {
  const DisplayScreen left{"left", {0, 0, 1000, 800}, {0, 0, 1000, 780}};
  const DisplayScreen right{"right", {1000, 0, 800, 600}, {1000, 0, 800, 600}};
  EXPECT_EQ(Layout::targetScreen({1000, 10}, {left, right})->name, "right") << "a shared edge belongs to one screen";
  EXPECT_EQ(Layout::targetScreen({999, 10}, {left, right})->name, "left");
  EXPECT_EQ(Layout::targetScreen({5000, 10}, {left, right})->name, "left");
  EXPECT_EQ(Layout::targetScreen({5, 5}, {}), std::nullopt);
}

// Records announcements, empty ones included, so that an empty one shows up as a fault.
class RecordingAnnouncer final : public Announcer {
 public:
  void announce(std::string_view text) override { spoken.emplace_back(text); }
  std::vector<std::string> spoken;
};

class ShelfResultHUDTest : public ::testing::Test {
 protected:
  ShelfResultHUDTest()
      : screens({{"main", {0, 0, 1440, 900}, {0, 0, 1440, 900}}}),
        hud(screens, announcer, [this](std::chrono::milliseconds delay, std::function<void()> work) {
          scheduled.push_back({delay, std::move(work)});
        }) {
    screens.setWindowSystemPointer({700, 400});
  }

  static bool eventually(const std::function<bool()>& condition) { return testing::processEventsUntil(condition); }

  struct Scheduled {
    std::chrono::milliseconds delay;
    std::function<void()> work;
  };
  FakeScreenSpace screens;
  RecordingAnnouncer announcer;
  std::vector<Scheduled> scheduled;
  ShelfResultHUD hud;
};

TEST_F(ShelfResultHUDTest, ANewerResultGetsItsFullTimeAndOlderDismissalsDoNothing) {
  EXPECT_EQ(hud.panel(), nullptr);
  hud.show(ShelfResultHUD::Result::notice("first"));
  ASSERT_NE(hud.panel(), nullptr);
  EXPECT_TRUE(hud.panel()->isVisible());
  hud.show(ShelfResultHUD::Result::unverified("second"));
  ASSERT_EQ(scheduled.size(), 2u);
  EXPECT_EQ(scheduled[0].delay, std::chrono::milliseconds(1200));

  scheduled[0].work();  // the first one's dismissal
  QCoreApplication::processEvents();
  EXPECT_TRUE(hud.panel()->isVisible());
  EXPECT_EQ(hud.label()->text(), "second");
  EXPECT_EQ(hud.iconSymbolName(), "questionmark.circle.fill");

  // The second one fades out; a third result while it fades brings the display back for good.
  scheduled[1].work();
  hud.show(ShelfResultHUD::Result::rejected("third"));
  EXPECT_TRUE(eventually([&] { return hud.panel()->windowOpacity() == 1.0; }));
  EXPECT_TRUE(hud.panel()->isVisible());
  scheduled[2].work();
  EXPECT_TRUE(eventually([&] { return !hud.panel()->isVisible(); }));
}

TEST_F(ShelfResultHUDTest, OfTheResultsOfAnActionOnlyNonEmptyRejectionsAreAnnounced) {
  hud.show(ShelfResultHUD::Result::rejected("원본 파일이 없습니다"));
  hud.show(ShelfResultHUD::Result::rejected(""));
  hud.show(ShelfResultHUD::Result::unverified("확인하지 못했습니다"));
  hud.show(ShelfResultHUD::Result::notice("알림"));
  EXPECT_EQ(announcer.spoken, std::vector<std::string>{"원본 파일이 없습니다"});
  EXPECT_TRUE(hud.panel()->isVisible()) << "an empty rejection still shows";
}

TEST_F(ShelfResultHUDTest, ALaunchNoticeWrapsIsSpokenAndStaysLongEnoughToRead) {
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word ";
  hud.show(ShelfResultHUD::Result::attention("word word"));
  hud.show(ShelfResultHUD::Result::attention(words));
  ASSERT_EQ(scheduled.size(), 2u);
  EXPECT_EQ(scheduled[0].delay, std::chrono::milliseconds(8000));
  EXPECT_GT(scheduled[1].delay, std::chrono::milliseconds(8000)) << "thirty words take longer to read";
  EXPECT_TRUE(hud.label()->wordWrap());
  EXPECT_FALSE(hud.label()->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(hud.iconSymbolName(), "exclamationmark.circle.fill");
  EXPECT_EQ(announcer.spoken, (std::vector<std::string>{"word word", words}));
  scheduled[1].work();
  EXPECT_TRUE(eventually([&] { return !hud.panel()->isVisible(); }));
}

TEST_F(ShelfResultHUDTest, AWithdrawnNoticeGoesAtOnceButANewerResultStays) {
  hud.show(ShelfResultHUD::Result::attention("no tray"));
  const int notice = hud.presentation();
  hud.withdraw(notice);
  EXPECT_TRUE(eventually([&] { return !hud.panel()->isVisible(); })) << "the notice stayed";

  // Withdrawn once a newer result shows: the newer one stays for its own time.
  hud.show(ShelfResultHUD::Result::attention("no tray"));
  const int again = hud.presentation();
  hud.show(ShelfResultHUD::Result::rejected("newer"));
  ASSERT_TRUE(eventually([&] { return hud.panel()->windowOpacity() == 1.0; }));
  hud.withdraw(again);
  // Longer than a fade out would take.
  EXPECT_FALSE(testing::processEventsUntil(
      [&] { return !hud.panel()->isVisible() || hud.panel()->windowOpacity() < 1.0; },
      3 * ShelfResultHUD::fadeOutMilliseconds));
  EXPECT_EQ(hud.label()->text(), "newer");
  // Withdrawing what has already gone changes nothing.
  hud.withdraw(notice);
  EXPECT_TRUE(hud.panel()->isVisible());
}

TEST_F(ShelfResultHUDTest, SitsBesideThePointerAndKeepsItsPlaceWithoutAScreen) {
  hud.show(ShelfResultHUD::Result::notice("short"));
  // Pointer (700, 400) top-left: the display hangs 18 points right of and below it.
  EXPECT_EQ(hud.panel()->pos(), QPoint(718, 418));
  const QPoint before = hud.panel()->pos();
  screens.setScreens({});
  hud.show(ShelfResultHUD::Result::notice(std::string(400, 'w')));
  EXPECT_EQ(hud.panel()->pos(), before);
  EXPECT_EQ(hud.panel()->width(), 780);
}

// Every kind of result shows its whole message, wrapped within the screen, for longer the longer
// it is; a short one keeps the 1.2 seconds.
TEST_F(ShelfResultHUDTest, EveryMessageIsShownWholeAndLongEnoughToRead) {
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word ";
  const struct {
    const char* name;
    ShelfResultHUD::Result result;
  } cases[] = {
      {"rejected", ShelfResultHUD::Result::rejected(words)},
      {"unverified", ShelfResultHUD::Result::unverified(words)},
      {"notice", ShelfResultHUD::Result::notice(words)},
      {"notice, English", ShelfResultHUD::Result::notice("Some files did not arrive — drag them again from the sending app")},
      {"notice, Korean", ShelfResultHUD::Result::notice("클립보드 기록을 저장하지 못했습니다 — 재시작하면 최근 복사가 빠질 수 있습니다.")},
      {"many lines", ShelfResultHUD::Result::notice(words + words + words + words)},
  };
  for (const auto& c : cases) {
    scheduled.clear();
    hud.show(c.result);
    const QLabel& label = *hud.label();
    EXPECT_TRUE(label.wordWrap()) << c.name;
    EXPECT_EQ(label.text().toStdString(), c.result.message) << c.name;
    EXPECT_LE(hud.panel()->width(), 780) << c.name;
    const QFontMetrics metrics(label.font());
    EXPECT_GE(label.height(), metrics.boundingRect(QRect(0, 0, label.width(), 100000), Qt::TextWordWrap, label.text()).height())
        << c.name << ": every line fits";
    EXPECT_LE(hud.panel()->height(), 900 - 24) << c.name;
    if (c.result.message.size() > words.size()) {
      EXPECT_GT(label.height(), 4 * metrics.height()) << c.name << ": more than four lines when needed";
    }
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_GT(scheduled[0].delay, std::chrono::milliseconds(2000)) << c.name;
  }
  scheduled.clear();
  hud.show(ShelfResultHUD::Result::notice("Copied"));
  EXPECT_EQ(scheduled.at(0).delay, std::chrono::milliseconds(1200));
}

// The longest messages on a 1024 by 768 screen, in both languages, are drawn whole: the lines the
// label draws hold every character of the message in order, none wider than the label, all within
// its height, and the label lies inside the display, which lies on the screen. A file name with
// its id has no place to break between words (no break before a digit after a hyphen): it breaks
// anywhere rather than run past the edge.
TEST_F(ShelfResultHUDTest, TheLongestMessagesAreDrawnWholeOnASmallScreen) {
  screens.setScreens({{"small", {0, 0, 1024, 768}, {0, 0, 1024, 768}}});
  screens.setWindowSystemPointer({1000, 740});
  const std::string name = "shelf-files.json.unreadable-01234567-8901-2345-6789-012345678901";
  const struct {
    const char* name;
    ShelfResultHUD::Result result;
  } cases[] = {
      {"the unreadable file, English", ShelfResultHUD::Result::notice("Could not read the saved shelf; it was kept as '" +
                                                                        name + "'.")},
      {"the unreadable file, Korean",
       ShelfResultHUD::Result::notice("저장된 선반 목록을 읽지 못해 '" + name + "'로 보존해 두었습니다.")},
      {"one unbreakable name wider than two lines",
       ShelfResultHUD::Result::rejected("'" + name + name + name + "'")},
      {"a launch notice with a line break, Korean",
       ShelfResultHUD::Result::attention("알림 영역(트레이)이 없습니다 — F6 키로 선반을 여십시오.\n트레이가 뜨면 아이콘이 "
                                         "자동으로 들어갑니다.")},
      {"a long notice, English",
       ShelfResultHUD::Result::attention("Trovane did not change a login item it did not create or cannot read: "
                                         "/home/someone/.config/autostart/trovane-with-a-rather-long-name.desktop")},
  };
  for (const auto& c : cases) {
    hud.show(c.result);
    const ShelfResultHUDText& label = *hud.label();
    const QString text = QString::fromStdString(c.result.message);
    ASSERT_EQ(label.text(), text) << c.name;
    const auto lines = label.drawnLines();
    ASSERT_FALSE(lines.empty()) << c.name;
    int next = 0;
    for (const auto& line : lines) {
      EXPECT_EQ(line.start, next) << c.name << ": a gap in the text";
      next = line.start + line.length;
      EXPECT_LE(line.width, label.width()) << c.name << ": a line runs past the edge: "
                                           << text.mid(line.start, line.length).toStdString();
    }
    EXPECT_EQ(next, text.size()) << c.name << ": the end of the message is not drawn";
    EXPECT_LE(lines.back().bottom, label.height()) << c.name << ": the last line is cut";
    EXPECT_GT(lines.size(), 1u) << c.name << ": too long for one line at this size";
    const QRect panel = hud.panel()->geometry();
    EXPECT_TRUE(QRect(QPoint(0, 0), panel.size()).contains(label.geometry())) << c.name;
    EXPECT_LE(panel.width(), 716) << c.name;
    EXPECT_TRUE(QRect(12, 12, 1000, 744).contains(panel)) << c.name << ": off the screen";
  }
}

TEST_F(ShelfResultHUDTest, ThemeAndAppearanceRecolourAtOnce) {
  hud.setTheme(ShelfTheme::warmShelf);  // without a panel: kept for later
  hud.show(ShelfResultHUD::Result::notice("colours"));
  const QColor warm = hud.label()->palette().color(QPalette::WindowText);
  EXPECT_EQ(warm, ShelfThemePalette::resolved(ShelfTheme::warmShelf, DesktopAppearance::light).ink.resolved(DesktopAppearance::light));
  DesktopPreferencesCenter::instance().setCurrent({DesktopAppearance::dark, false, false});
  EXPECT_EQ(hud.label()->palette().color(QPalette::WindowText),
            ShelfThemePalette::resolved(ShelfTheme::warmShelf, DesktopAppearance::dark).ink.resolved(DesktopAppearance::dark));
  DesktopPreferencesCenter::instance().setCurrent({});
  hud.setTheme(ShelfTheme::indigoStudio);
  EXPECT_EQ(hud.label()->palette().color(QPalette::WindowText),
            ShelfThemePalette::resolved(ShelfTheme::indigoStudio, DesktopAppearance::light).ink.resolved(DesktopAppearance::light));
}

}  // namespace
}  // namespace trovane
