#include "app/items/ShelfImageCache.h"

#include <QFile>
#include <QSvgRenderer>

#include <system_error>

namespace trovane {

ShelfImageCache& ShelfImageCache::shared() {
  // Kept to the end of the process: the drawings are Qt objects that must not outlive the
  // application when static destructors run.
  static auto* cache = new ShelfImageCache;
  return *cache;
}

std::shared_ptr<QSvgRenderer> ShelfImageCache::drawing(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return nullptr;
  const auto modified = std::filesystem::last_write_time(file, error);
  if (error) return nullptr;
  const std::string key = file.string();
  if (const auto found = drawings_.find(key);
      found != drawings_.end() && found->second.size == size && found->second.modified == modified) {
    return found->second.renderer;
  }
  // Artwork files are small; a larger one is not ours.
  constexpr std::uintmax_t largestArtwork = 4 * 1024 * 1024;
  if (size > largestArtwork) return nullptr;
  QFile source(QString::fromStdString(key));
  if (!source.open(QIODevice::ReadOnly)) return nullptr;
  ++drawingReads_;
  const QByteArray bytes = source.read(static_cast<qint64>(largestArtwork) + 1);
  if (static_cast<std::uintmax_t>(bytes.size()) > largestArtwork) return nullptr;
  auto renderer = std::make_shared<QSvgRenderer>(bytes);
  if (!renderer->isValid()) return nullptr;
  if (drawings_.size() >= drawingLimit) {
    // A dropped drawing's address may be reused by a new one: its masks go with it.
    drawings_.clear();
    masks_.clear();
  }
  drawings_[key] = StoredDrawing{size, modified, renderer};
  return renderer;
}

}  // namespace trovane
