// Draws the artwork that is made of letters (the section and operation words, the file-kind
// icons) and the folder icon into SVG files of plain outlines, so no font is needed when the
// program runs. Not run by default: run it after changing a drawing and commit what it writes.
//
//   TROVANE_ARTWORK_OUT=app/resources/Trovane_Trovane.bundle build/dev/bin/trovane_app_tests
//     --gtest_also_run_disabled_tests --gtest_filter='ArtworkWriter.*'

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPainterPath>
#include <QString>
#include <QTransform>

#include <cstdlib>

namespace {

QString pathData(const QPainterPath& path) {
  QString data;
  for (int i = 0; i < path.elementCount(); ++i) {
    const auto element = path.elementAt(i);
    switch (element.type) {
      case QPainterPath::MoveToElement:
        data += QStringLiteral("M%1 %2").arg(element.x, 0, 'f', 2).arg(element.y, 0, 'f', 2);
        break;
      case QPainterPath::LineToElement:
        data += QStringLiteral("L%1 %2").arg(element.x, 0, 'f', 2).arg(element.y, 0, 'f', 2);
        break;
      case QPainterPath::CurveToElement: {
        const auto c2 = path.elementAt(i + 1);
        const auto end = path.elementAt(i + 2);
        data += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                    .arg(element.x, 0, 'f', 2).arg(element.y, 0, 'f', 2)
                    .arg(c2.x, 0, 'f', 2).arg(c2.y, 0, 'f', 2)
                    .arg(end.x, 0, 'f', 2).arg(end.y, 0, 'f', 2);
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  return data;
}

QFont artworkFont(double pixelSize) {
  // Nimbus Sans Bold (URW, from the TeX/Ghostscript base fonts): a plain grotesque that reads
  // well small.
  static const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf");
  QFont font(id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(static_cast<int>(pixelSize));
  font.setLetterSpacing(QFont::PercentageSpacing, 102);
  return font;
}

// A word's outline scaled to `pointSize`, starting at (x, baseline).
QPainterPath wordPath(const QString& word, double pointSize, double x, double baseline) {
  constexpr double designPixels = 200;  // outlines are taken large, then scaled: smoother curves
  QPainterPath path;
  path.addText(0, 0, artworkFont(designPixels), word);
  const double scale = pointSize / designPixels;
  return QTransform::fromTranslate(x, baseline).scale(scale, scale).map(path);
}

void writeFile(const QString& folder, const QString& name, const QString& svg) {
  QFile file(folder + "/" + name + ".svg");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.fileName().toStdString();
  file.write(svg.toUtf8());
}

QString outputFolder() {
  const char* out = std::getenv("TROVANE_ARTWORK_OUT");
  return QString::fromLocal8Bit(out ? out : ".");
}

// A word as a template image: its natural size is the word at 13 points, tight around the ink.
void writeWord(const QString& folder, const QString& word) {
  QPainterPath path = wordPath(word, 13, 0, 0);
  const QRectF ink = path.boundingRect().adjusted(-0.5, -0.5, 0.5, 0.5);
  path.translate(-ink.topLeft());
  writeFile(folder, "word-" + word.toLower(),
            QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">"
                           "<path d=\"%3\" fill=\"#000\"/></svg>\n")
                .arg(ink.width(), 0, 'f', 2).arg(ink.height(), 0, 'f', 2).arg(pathData(path)));
}

struct FileKind {
  const char* name;
  const char* label;
  const char* colour;
  const char* pictogram;  // drawn in the kind's colour above the badge, 64 x 64 grid
};

// One family of 64 x 64 file icons: a white page with a folded corner and a soft outline that
// reads on light and dark surfaces, a pictogram of the kind and a coloured badge with its name.
void writeFileIcon(const QString& folder, const FileKind& kind) {
  const QString page =
      "<path d=\"M16 4h22l14 14v39a3 3 0 0 1-3 3H16a3 3 0 0 1-3-3V7a3 3 0 0 1 3-3z\" fill=\"#FFFFFF\" "
      "stroke=\"#8A93A0\" stroke-opacity=\"0.55\" stroke-width=\"1.5\"/>"
      "<path d=\"M38 4v11a3 3 0 0 0 3 3h11\" fill=\"#E7EAEE\" stroke=\"#8A93A0\" stroke-opacity=\"0.55\" "
      "stroke-width=\"1.5\" stroke-linejoin=\"round\"/>";
  const QString label = QString::fromLatin1(kind.label);
  QPainterPath text = wordPath(label, label.size() > 3 ? 9.5 : 11, 0, 0);
  const QRectF ink = text.boundingRect();
  const double badgeWidth = std::max(30.0, ink.width() + 10);
  const double badgeLeft = 32 - badgeWidth / 2;
  text.translate(32 - ink.center().x(), 49 - ink.center().y());
  const QString badge = QStringLiteral("<rect x=\"%1\" y=\"41\" width=\"%2\" height=\"16\" rx=\"4\" fill=\"%3\"/>"
                                       "<path d=\"%4\" fill=\"#FFFFFF\"/>")
                            .arg(badgeLeft, 0, 'f', 2).arg(badgeWidth, 0, 'f', 2).arg(kind.colour).arg(pathData(text));
  const QString pictogram = QString::fromLatin1(kind.pictogram).replace("COLOUR", kind.colour);
  writeFile(folder, QStringLiteral("file-") + kind.name,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">" + page +
                pictogram + badge + "</svg>\n");
}

void writeFolderIcon(const QString& folder) {
  writeFile(folder, "folder-native",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
            "<path d=\"M7 14a4 4 0 0 1 4-4h13l5 5h24a4 4 0 0 1 4 4v31a4 4 0 0 1-4 4H11a4 4 0 0 1-4-4z\" "
            "fill=\"#3B82D6\"/>"
            "<path d=\"M7 24a4 4 0 0 1 4-4h42a4 4 0 0 1 4 4v26a4 4 0 0 1-4 4H11a4 4 0 0 1-4-4z\" fill=\"#6AAEF0\"/>"
            "<path d=\"M7.75 24a3.25 3.25 0 0 1 3.25-3.25h42a3.25 3.25 0 0 1 3.25 3.25\" fill=\"none\" "
            "stroke=\"#FFFFFF\" stroke-opacity=\"0.45\" stroke-width=\"1.5\"/>"
            "<rect x=\"7\" y=\"10\" width=\"50\" height=\"44\" rx=\"4\" fill=\"none\" stroke=\"#1D4F8F\" "
            "stroke-opacity=\"0.35\" stroke-width=\"1\"/>"
            "</svg>\n");
}

}  // namespace

TEST(ArtworkWriter, DISABLED_WritesWordsAndFileIcons) {
  const QString folder = outputFolder();
  for (const char* word : {"Files", "Clipboard", "Auto", "Copy", "Move"}) writeWord(folder, QString::fromLatin1(word));
  const FileKind kinds[] = {
      {"pdf", "PDF", "#E0443E",
       "<path d=\"M22 34c6-14 8-18 10-18s2 6-4 12-10 8-6 9 14-4 16-2-8 2-12-4\" fill=\"none\" stroke=\"COLOUR\" "
       "stroke-width=\"2.2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"},
      {"docx", "DOCX", "#2F6FDB",
       "<path d=\"M21 20h22M21 26h22M21 32h14\" stroke=\"COLOUR\" stroke-width=\"2.6\" stroke-linecap=\"round\"/>"},
      {"xlsx", "XLSX", "#1E9A52",
       "<rect x=\"20\" y=\"17\" width=\"24\" height=\"19\" rx=\"2\" fill=\"none\" stroke=\"COLOUR\" stroke-width=\"2\"/>"
       "<path d=\"M20 23.5h24M20 29.5h24M28 17v19M36 17v19\" stroke=\"COLOUR\" stroke-width=\"1.6\"/>"},
      {"png", "PNG", "#8B49C9",
       "<rect x=\"19\" y=\"16\" width=\"26\" height=\"20\" rx=\"3\" fill=\"none\" stroke=\"COLOUR\" stroke-width=\"2\"/>"
       "<path d=\"M20 34l7-7 5 5 4-4 8 7\" fill=\"none\" stroke=\"COLOUR\" stroke-width=\"2\" stroke-linejoin=\"round\"/>"
       "<circle cx=\"37.5\" cy=\"22\" r=\"2.4\" fill=\"COLOUR\"/>"},
      {"mp4", "MP4", "#E8631A",
       "<rect x=\"19\" y=\"16\" width=\"26\" height=\"20\" rx=\"3\" fill=\"none\" stroke=\"COLOUR\" stroke-width=\"2\"/>"
       "<path d=\"M29 21v10l8.5-5z\" fill=\"COLOUR\"/>"},
      {"zip", "ZIP", "#A8741A",
       "<path d=\"M30 6h4M30 10h4M30 14h4M30 18h4M30 22h4\" stroke=\"COLOUR\" stroke-width=\"2\"/>"
       "<rect x=\"28\" y=\"25\" width=\"8\" height=\"10\" rx=\"2\" fill=\"COLOUR\"/>"},
      {"etc", "FILE", "#6F7A89",
       "<path d=\"M21 20h22M21 26h22M21 32h22\" stroke=\"COLOUR\" stroke-width=\"2.2\" stroke-linecap=\"round\" "
       "stroke-opacity=\"0.8\"/>"},
  };
  for (const auto& kind : kinds) writeFileIcon(folder, kind);
  writeFolderIcon(folder);
}
