#pragma once

#include <QImage>

#include <filesystem>

class QWidget;

namespace trovane {

// PNG pictures of a view for QA runs, at twice the view's size in points.
struct ViewSnapshot {
  // Renders `view` and writes the PNG atomically to `file`; any failure is silent.
  static void write(QWidget& view, const std::filesystem::path& file);

  // The picture alone (GUI thread): twice the width and height, with alpha; a null image for a
  // view without area.
  static QImage render(QWidget& view);
  // Encodes and writes a rendered picture atomically (any thread); false when it failed.
  static bool writePng(const QImage& image, const std::filesystem::path& file);
};

}  // namespace trovane
