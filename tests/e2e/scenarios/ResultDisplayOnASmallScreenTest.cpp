// The result display of the real program on a 1024 by 768 screen, in English and in Korean: the
// longest message it gives at launch (the saved shelf could not be read and was set aside under a
// name with a random id, which has no place to break between words) is drawn whole. What is drawn
// is measured on the screen, as a person sees it, against the same message drawn on one line in
// the same font: every letter's ink is there, and the display lies on the screen.
#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/ScreenGrab.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

struct LanguageCase {
  const char* name;
  const char* language;
  // The message, around the name of the file set aside.
  const char* before;
  const char* after;
};

void PrintTo(const LanguageCase& language, std::ostream* out) { *out << language.name; }

double distance(QRgb a, QRgb b) {
  return std::hypot(double(qRed(a)) - qRed(b), double(qGreen(a)) - qGreen(b), double(qBlue(a)) - qBlue(b));
}

// How much ink a picture holds: each pixel counts by how far it lies from the surface colour
// towards the ink colour, from 0 to 1.
double inkIn(const QImage& picture, QRgb surface, QRgb ink) {
  const double full = distance(ink, surface);
  double mass = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) mass += std::min(distance(picture.pixel(x, y), surface) / full, 1.0);
  }
  return mass;
}

// The colour in `picture` farthest from `surface`: the ink of the text's solid strokes.
QRgb strongestInk(const QImage& picture, QRgb surface) {
  QRgb strongest = surface;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (distance(picture.pixel(x, y), surface) > distance(strongest, surface)) strongest = picture.pixel(x, y);
    }
  }
  return strongest;
}

// The message on one line in the display's font (the desktop's font, 20 pixels, semibold), in
// the display's colours: what the display was asked to show.
QImage drawnOnOneLine(const QString& text, QRgb surface, QRgb ink) {
  QFont font = QGuiApplication::font();
  font.setPixelSize(20);
  font.setWeight(QFont::DemiBold);
  const QFontMetricsF metrics(font);
  QImage picture(int(std::ceil(metrics.horizontalAdvance(text))) + 40, int(std::ceil(metrics.height())) * 3,
                 QImage::Format_RGB32);
  picture.fill(surface);
  QPainter painter(&picture);
  painter.setFont(font);
  painter.setPen(QColor(ink));
  painter.drawText(QRectF(20, 0, picture.width() - 20, picture.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
  return picture;
}

class ResultDisplayOnASmallScreen : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ResultDisplayOnASmallScreen, TheLongestMessageIsDrawnWhole) {
  const LanguageCase language = GetParam();
  const ScenarioFolder folder;
  // A tray, so that no notice of a missing one takes the display's place.
  const XvfbSession x({.folder = folder.path(), .width = 1024, .height = 768, .tray = true});
  const AccessibilitySession accessibility(folder.path(), x.display());
  AccessibilityTree tree(accessibility);

  // A saved shelf cut short in the middle of a write.
  const std::string bundle = TROVANE_MAIN_BUNDLE_ID;
  const fs::path data = folder.folder(std::string("data/") + (bundle.ends_with(".dev") ? "Trovane Dev" : "Trovane"));
  fs::permissions(data, fs::perms::owner_all);
  std::ofstream(data / "shelf-files.json", std::ios::binary) << "{\"version\":3,\"entries\":[{\"id\":";
  fs::permissions(data / "shelf-files.json", fs::perms::owner_read | fs::perms::owner_write);

  auto environment = accessibility.environment();
  environment["LANGUAGE"] = language.language;
  environment["XDG_DATA_HOME"] = (folder / "data").string();
  environment["XDG_CONFIG_HOME"] = folder.folder("config").string();
  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = environment});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();

  std::optional<fs::path> aside;
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    for (const auto& entry : fs::directory_iterator(data)) {
      if (entry.path().filename().string().starts_with("shelf-files.json.unreadable-")) aside = entry.path();
    }
    return aside.has_value();
  }));
  const std::string told = language.before + aside->filename().string() + language.after;

  // The display's message as a screen reader finds it: a label of the display's window.
  const auto message = [&](const AccessibleNode& application) -> std::optional<AccessibleNode> {
    for (const AccessibleNode& window : application.children) {
      if (window.name != "Trovane" || !window.showing) continue;
      if (auto label = window.find([&](const AccessibleNode& node) { return node.showing && node.name == told; })) {
        return label;
      }
    }
    return std::nullopt;
  };
  const auto shown = tree.waitFor("Trovane", programDeadline, [&](const AccessibleNode& application) {
    return message(application).has_value();
  });
  ASSERT_TRUE(shown) << trovane.process().standardError();
  const AccessibleNode label = *message(*shown);
  EXPECT_TRUE(label.x >= 12 && label.y >= 12 && label.x + label.width <= 1024 - 12 && label.y + label.height <= 768 - 12)
      << "the message lies off the screen at " << label.x << "," << label.y << " " << label.width << "x" << label.height;

  // What is drawn there while the display shows it (asked again after the picture is taken).
  QImage drawn;
  QImage padding;
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    drawn = grabScreen(x.display(), label.x, label.y, label.width, label.height);
    // The display's own surface: the padding right of the text.
    padding = grabScreen(x.display(), label.x + label.width + 8, label.y + label.height / 2, 1, 1);
    const auto still = tree.application("Trovane");
    return !drawn.isNull() && !padding.isNull() && still && message(*still).has_value();
  })) << "the message went before it could be seen";

  int argc = 3;
  std::string display = x.display();
  char program[] = "scenario";
  char displayOption[] = "-display";
  char* argv[] = {program, displayOption, display.data(), nullptr};
  qputenv("QT_QPA_PLATFORM", "xcb");
  const QGuiApplication gui(argc, argv);
  const QRgb surface = padding.pixel(0, 0);
  const QRgb ink = strongestInk(drawn, surface);
  ASSERT_GT(distance(ink, surface), 100) << "no text drawn";
  const double asked = inkIn(drawnOnOneLine(QString::fromStdString(told), surface, ink), surface, ink);
  const double seen = inkIn(drawn, surface, ink);
  const std::string where = (folder / "drawn.png").string();
  drawn.save(QString::fromStdString(where));
  // Lines broken elsewhere draw the same letters; a letter cut away is about 1 % of this message.
  EXPECT_NEAR(seen / asked, 1.0, 0.006) << "of the message's ink, this much is drawn: " << seen / asked << " (" << where
                                        << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ResultDisplayOnASmallScreen,
    ::testing::Values(LanguageCase{"English", "en", "Could not read the saved shelf; it was kept as '", "'."},
                      LanguageCase{"Korean", "ko", "저장된 선반 목록을 읽지 못해 '", "'로 보존해 두었습니다."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trovane::e2e
