// The tray icon as people see it on their panels: in an XEmbed tray that gives no colour hint
// (tint2's dark theme, trayer's light one), the basket fills the icon as other tray icons do and
// stands out from the panel, which shows around it; a tray that names its colours is followed
// when it changes them; a StatusNotifier host gets its Activate answered at once, and an icon
// that reads on light and dark panels alike. Measured from the screen's pixels.

#include "app/shell/TrayIconPalette.h"
#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/ScreenGrab.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/XvfbSession.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace trovane::e2e {
namespace {

TrayIconPalette::Rgb rgb(QRgb pixel) {
  return {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel))};
}

QImage grab(const std::string& display, const ClientWindow& window) {
  return grabScreen(display, window.x, window.y, window.width, window.height);
}

// What a person sees of an icon on a panel of colour `panel`.
struct IconLook {
  QRect glyph;            // the pixels that clearly differ from the panel
  double contrast = 1;    // the strongest contrast of any pixel with the panel
  QRgb strongest = 0;     // that pixel's colour
  bool cornersArePanel = false;
};

IconLook look(const QImage& icon, QRgb panel) {
  IconLook seen;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      const double contrast = TrayIconPalette::contrast(rgb(icon.pixel(x, y)), rgb(panel));
      if (contrast >= 1.5) seen.glyph |= QRect(x, y, 1, 1);
      if (contrast > seen.contrast) {
        seen.contrast = contrast;
        seen.strongest = icon.pixel(x, y);
      }
    }
  }
  if (!icon.isNull()) {
    seen.cornersArePanel = true;
    for (const QPoint corner : {QPoint(0, 0), QPoint(icon.width() - 1, 0), QPoint(0, icon.height() - 1),
                                QPoint(icon.width() - 1, icon.height() - 1)}) {
      seen.cornersArePanel = seen.cornersArePanel && (icon.pixel(corner) & 0xFFFFFFu) == (panel & 0xFFFFFFu);
    }
  }
  return seen;
}

// The docked icon is drawn: something on it stands out from the panel.
std::optional<IconLook> waitForDrawnIcon(const XvfbSession& x, QRgb panel, QImage& picture) {
  const WindowTree windows(x.display());
  std::optional<IconLook> seen;
  waitUntil(programDeadline, [&] {
    const auto icon = windows.dockedIcon("Trovane");
    if (!icon) return false;
    picture = grab(x.display(), *icon);
    seen = look(picture, panel);
    return seen->contrast >= 1.5 && seen->glyph.width() > 8;
  });
  return seen;
}

struct PanelCase {
  const char* name;
  const char* background;  // RRGGBB
};

void PrintTo(const PanelCase& panel, std::ostream* out) { *out << panel.name; }

class IconOnAPanelWithoutColourHints : public ::testing::TestWithParam<PanelCase> {};

// An XEmbed panel of our helper (`arguments` after its geometry) with the program's icon docked.
class PanelWithTheIcon {
 public:
  explicit PanelWithTheIcon(const std::vector<std::string>& arguments, const std::string& geometry = "880,0,400,30",
                            std::optional<std::uint32_t> desktopColor = std::nullopt) {
    if (desktopColor) paintDesktop(*desktopColor);
    std::vector<std::string> command{BuiltPrograms::helper("panel-tray").string(), "--geometry", geometry};
    command.insert(command.end(), arguments.begin(), arguments.end());
    panel_ = std::make_unique<ChildProcess>(
        ChildProcess::Launch{command, {{"DISPLAY", x_.display()}}, folder_ / "panel.out", folder_ / "panel.err"});
  }

  // Starts the program once the tray is up; true once its icon docked.
  bool dock() {
    if (!panel_->waitForOutput("ready", programDeadline)) return false;
    trovane_ = std::make_unique<TrovaneProgram>(folder_, TrovaneProgram::Options{.display = x_.display(), .openShelf = false});
    return trovane_->waitForReady() && panel_->waitForOutput("docked", programDeadline);
  }
  std::string log() const { return panel_->standardError() + (trovane_ ? trovane_->process().standardError() : ""); }

  const ScenarioFolder& folder() const { return folder_; }
  const XvfbSession& x() const { return x_; }

 private:
  // The desktop in one colour (the root window's background), as a wallpaper of that colour shows.
  void paintDesktop(std::uint32_t rgb) const {
    const XDisplayConnection connection(x_.display());
    xcb_change_window_attributes(connection.connection(), connection.root(), XCB_CW_BACK_PIXEL, &rgb);
    xcb_clear_area(connection.connection(), 0, connection.root(), 0, 0, 0, 0);
    connection.sync();
  }

  const ScenarioFolder folder_;
  const XvfbSession x_{{.folder = folder_.path()}};
  std::unique_ptr<ChildProcess> panel_;
  std::unique_ptr<TrovaneProgram> trovane_;
};

TEST_P(IconOnAPanelWithoutColourHints, TheBasketFillsTheIconAndStandsOutFromThePanelAroundIt) {
  PanelWithTheIcon tray({"--background", GetParam().background});
  ASSERT_TRUE(tray.dock()) << tray.log();
  const ScenarioFolder& folder = tray.folder();
  const XvfbSession& x = tray.x();

  const QRgb panelColor = 0xFF000000u | std::strtoul(GetParam().background, nullptr, 16);
  QImage picture;
  const auto seen = waitForDrawnIcon(x, panelColor, picture);
  ASSERT_TRUE(seen) << "no icon was drawn";
  picture.save(QString::fromStdString((folder / "icon.png").string()));
  // The panel's icons are 24 pixels: the basket spans about 16 of 22 of them, as other icons do.
  EXPECT_GE(seen->glyph.width(), 16) << "the basket is " << seen->glyph.width() << " by " << seen->glyph.height();
  EXPECT_GE(seen->glyph.height(), 14) << "the basket is " << seen->glyph.width() << " by " << seen->glyph.height();
  EXPECT_GE(seen->contrast, TrayIconPalette::minimumContrast) << "strongest pixel " << std::hex << seen->strongest;
  EXPECT_TRUE(seen->cornersArePanel) << "the icon sits on a square of its own";
}

INSTANTIATE_TEST_SUITE_P(Panels, IconOnAPanelWithoutColourHints,
                         ::testing::Values(PanelCase{"tint2 dark", "111111"}, PanelCase{"xfce dark", "353535"},
                                           PanelCase{"trayer light", "dcdad5"}, PanelCase{"mid grey", "7f7f7f"}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

struct HuggingPanelCase {
  const char* name;
  const char* panel;     // RRGGBB
  std::uint32_t desktop;  // 0xRRGGBB
};

void PrintTo(const HuggingPanelCase& panel, std::ostream* out) { *out << panel.name; }

class IconOnAPanelThatHugsIt : public ::testing::TestWithParam<HuggingPanelCase> {};

// trayer sized to its icons (`--widthtype request --height 28`) in the screen's top right corner:
// the panel shows only a one-pixel frame around the icon, and the desktop beyond it is another
// colour. The icon fills itself with the panel's colour, not the desktop's, and its basket stands
// out from that.
TEST_P(IconOnAPanelThatHugsIt, TheIconTakesThePanelsColourNotTheDesktopsBeyondIt) {
  const HuggingPanelCase& layout = GetParam();
  PanelWithTheIcon tray({"--background", layout.panel, "--hug"}, "1416,0,24,28", layout.desktop);
  ASSERT_TRUE(tray.dock()) << tray.log();
  const QRgb panelColor = 0xFF000000u | std::strtoul(layout.panel, nullptr, 16);
  QImage picture;
  const auto seen = waitForDrawnIcon(tray.x(), panelColor, picture);
  ASSERT_TRUE(seen) << "no icon was drawn";
  picture.save(QString::fromStdString((tray.folder() / "icon.png").string()));
  EXPECT_EQ(picture.size(), QSize(22, 26));
  EXPECT_TRUE(seen->cornersArePanel) << "the icon's corner shows " << std::hex << (picture.pixel(0, 0) & 0xFFFFFFu);
  EXPECT_GE(seen->contrast, TrayIconPalette::minimumContrast) << "strongest pixel " << std::hex << seen->strongest;
  EXPECT_GE(seen->glyph.width(), 14) << "the basket is " << seen->glyph.width() << " by " << seen->glyph.height();
}

INSTANTIATE_TEST_SUITE_P(Panels, IconOnAPanelThatHugsIt,
                         ::testing::Values(HuggingPanelCase{"LightPanelOnABlueDesktop", "dcdad5", 0x6B8FB3},
                                           HuggingPanelCase{"LightPanelOnABlackDesktop", "dcdad5", 0x000000},
                                           HuggingPanelCase{"DarkPanelOnAWhiteDesktop", "202020", 0xF4F4F4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrayIconTest, TheIconFollowsTheTraysColoursWhenTheyChange) {
  // A dark panel that says its foreground is light grey (16-bit channels).
  PanelWithTheIcon tray({"--background", "303030", "--colors", "56797,56797,56797"});
  ASSERT_TRUE(tray.dock()) << tray.log();
  const XvfbSession& x = tray.x();
  constexpr QRgb panelColor = 0xFF303030u;
  QImage picture;
  auto seen = waitForDrawnIcon(x, panelColor, picture);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->strongest & 0xFFFFFFu, 0xDDDDDDu) << std::hex << seen->strongest;

  // The panel turns its foreground amber, as a theme change would.
  const WindowTree windows(x.display());
  const auto panelWindow = windows.findByClass("TrovaneTestPanelTray");
  ASSERT_TRUE(panelWindow);
  {
    const XDisplayConnection connection(x.display());
    const std::uint32_t palette[12] = {0xFFFF, 0xC000, 0, 0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0};
    xcb_change_property(connection.connection(), XCB_PROP_MODE_REPLACE, panelWindow->id,
                        connection.atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 32, 12, palette);
    connection.sync();
  }
  const auto icon = windows.dockedIcon("Trovane");
  ASSERT_TRUE(icon);
  EXPECT_TRUE(waitUntil(programDeadline, [&] {
    picture = grab(x.display(), *icon);
    seen = look(picture, panelColor);
    return (seen->strongest & 0xFFFFFFu) == 0xFFC000u;
  })) << "the icon kept " << std::hex << seen->strongest;
}

// The StatusNotifier host's picture of the icon: width, height and ARGB32 pixels in network order.
QImage readIconFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  int width = 0, height = 0;
  in >> width >> height;
  in.get();
  std::vector<unsigned char> bytes(std::size_t(width) * std::size_t(height) * 4);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!in || width <= 0 || height <= 0) return {};
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &bytes[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
      image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
    }
  }
  return image;
}

// The icon as a host draws it on a panel of that colour.
QImage onPanel(const QImage& icon, QRgb panel) {
  QImage shown(icon.size(), QImage::Format_RGB32);
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      const QRgb pixel = icon.pixel(x, y);
      const double alpha = qAlpha(pixel) / 255.0;
      const auto mix = [&](int over, int under) { return int(over * alpha + under * (1 - alpha) + 0.5); };
      shown.setPixel(x, y, qRgb(mix(qRed(pixel), qRed(panel)), mix(qGreen(pixel), qGreen(panel)),
                                mix(qBlue(pixel), qBlue(panel))));
    }
  }
  return shown;
}

TEST(TrayIconTest, AStatusNotifierHostGetsItsActivateAnsweredAndAnIconThatReadsOnAnyPanel) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  const AccessibilitySession session(folder.path(), x.display());
  ChildProcess host({{BuiltPrograms::helper("status-notifier-host").string(), "--icon-file", (folder / "icon").string()},
                     {{"DBUS_SESSION_BUS_ADDRESS", session.sessionBusAddress()}},
                     folder / "host.out",
                     folder / "host.err"});
  ASSERT_TRUE(host.waitForOutput("ready", programDeadline)) << host.standardError();
  TrovaneProgram trovane(folder, {.display = x.display(), .openShelf = false, .environment = session.environment()});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  ASSERT_TRUE(host.waitForOutput("registered", programDeadline)) << trovane.process().standardError();

  // A left click: the menu opens, and the host has had its answer while the menu is still open.
  host.signal(SIGUSR1);
  const WindowTree windows(x.display());
  const auto menuShown = [&] {
    for (const auto& window : windows.clientWindows()) {
      if (window.className == "Trovane" && window.viewable && window.height > 300) return true;
    }
    return false;
  };
  ASSERT_TRUE(waitUntil(programDeadline, menuShown)) << trovane.process().standardError();
  EXPECT_TRUE(host.waitForOutput("activate answered after", programDeadline)) << host.standardOutput();
  EXPECT_TRUE(menuShown()) << "the menu closed before the host had its answer";

  // The icon, drawn on panels light and dark.
  ASSERT_TRUE(host.waitForOutput("icon written", programDeadline)) << host.standardOutput();
  const QImage icon = readIconFile(folder / "icon");
  ASSERT_FALSE(icon.isNull());
  for (const QRgb panel : {0xFF353535u, 0xFF111111u, 0xFFF0F0F0u, 0xFFFFFFFFu, 0xFF7F7F7Fu}) {
    SCOPED_TRACE(std::to_string(panel & 0xFFFFFFu));
    const QImage shown = onPanel(icon, panel);
    shown.save(QString::fromStdString((folder / ("icon-on-" + std::to_string(panel & 0xFFFFFFu) + ".png")).string()));
    const IconLook seen = look(shown, panel);
    EXPECT_GE(seen.contrast, TrayIconPalette::minimumContrast);
    EXPECT_GE(seen.glyph.width(), icon.width() * 16 / 22) << "the basket is " << seen.glyph.width() << " wide";
    EXPECT_TRUE(seen.cornersArePanel) << "the icon has a square of its own";
  }
}

}  // namespace
}  // namespace trovane::e2e
