/*
 * Builds one multi-size icon by probing a fixed list of size folders under the prefix and adding
 * the PNG files found there.
 */
#include "app/shell/qt/ApplicationIcon.h"

#include <QFileInfo>
#include <QString>

namespace trovane {

QIcon ApplicationIcon::load(const std::filesystem::path& prefix, const std::string& desktopId) {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string sizeFolder = std::to_string(size) + "x" + std::to_string(size);
    const auto file = prefix / "share/icons/hicolor" / sizeFolder / "apps" / (desktopId + ".png");
    const QString path = QString::fromStdString(file.string());
    // Absent sizes are skipped; with none present the returned icon stays null.
    if (QFileInfo(path).isFile()) icon.addFile(path, QSize(size, size));
  }
  return icon;
}

}  // namespace trovane
