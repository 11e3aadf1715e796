#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>

#include <cstddef>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

class QSvgRenderer;

namespace trovane {

// What the shelf has already parsed and drawn of its artwork, so a view made again (a chip for each
// capture, a row for each drop) neither reads an SVG file nor renders a symbol a second time.
// Parsed drawings are kept by file (path, size and modification time, so a changed file is read
// again); tinted symbol masks by drawing, pixel size and tint, which covers the symbol's name, its
// point size and the screen's scale. GUI thread only.
class ShelfImageCache {
 public:
  // The cache the shelf's views share.
  static ShelfImageCache& shared();

  // The parsed drawing of an SVG file; none when it cannot be read or is not a valid drawing.
  // Refusals are not kept: a file may become readable.
  std::shared_ptr<QSvgRenderer> drawing(const std::filesystem::path& file);

  // What a mask is drawn from: a drawing of this cache, or a theme icon by its cache key.
  struct Source {
    const QSvgRenderer* drawing = nullptr;
    std::int64_t iconKey = 0;
    auto operator<=>(const Source&) const = default;
  };
  // A symbol mask filled with `tint`, drawn by `render` on a cache miss.
  template <typename Render>
  const QImage& mask(Source source, QSize pixels, QRgb tint, Render&& render) {
    const MaskKey key{source, pixels.width(), pixels.height(), tint};
    if (const auto found = masks_.find(key); found != masks_.end()) return found->second;
    if (masks_.size() >= maskLimit) masks_.clear();
    ++maskRenders_;
    return masks_.emplace(key, render()).first->second;
  }

  std::size_t drawingCount() const { return drawings_.size(); }
  std::size_t maskCount() const { return masks_.size(); }
  std::size_t drawingReads() const { return drawingReads_; }
  std::size_t maskRenders() const { return maskRenders_; }

  // Past this many masks the cache starts again (the shelf uses a few dozen).
  static constexpr std::size_t maskLimit = 512;
  // Past this many drawings the cache starts again (the bundle holds a few dozen).
  static constexpr std::size_t drawingLimit = 256;

 private:
  struct StoredDrawing {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    std::shared_ptr<QSvgRenderer> renderer;
  };
  using MaskKey = std::tuple<Source, int, int, QRgb>;
  std::map<std::string, StoredDrawing> drawings_;
  std::map<MaskKey, QImage> masks_;
  std::size_t drawingReads_ = 0;
  std::size_t maskRenders_ = 0;
};

}  // namespace trovane
