/*
 * Renders a widget into an image at two pixels per point, encodes it as PNG in memory and hands
 * the finished bytes to AtomicFileWriter. write() chains the two steps. A view without area gives
 * a null image, which writePng() refuses, so no file is written for it.
 */
#include "app/items/ViewSnapshot.h"

#include "platform/posix/AtomicFileWriter.h"

#include <QBuffer>
#include <QLayout>
#include <QWidget>

#include <string_view>
#include <system_error>

namespace trovane {

QImage ViewSnapshot::render(QWidget& view) {
  // Polishing and activating the layout first gives a view that was never shown its style and its
  // children's positions.
  view.ensurePolished();
  if (QLayout* layout = view.layout()) layout->activate();
  const QSize size = view.size();
  if (size.width() <= 0 || size.height() <= 0) return {};
  constexpr int scale = 2;
  QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  // With the ratio set, painting stays in points: a 100 × 50 view fills the 200 × 100 pixel image.
  image.setDevicePixelRatio(scale);
  view.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return image;
}

bool ViewSnapshot::writePng(const QImage& image, const std::filesystem::path& file) {
  if (image.isNull()) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  try {
    AtomicFileWriter::write(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void ViewSnapshot::write(QWidget& view, const std::filesystem::path& file) { writePng(render(view), file); }

}  // namespace trovane
