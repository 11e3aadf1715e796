/*
 * Derives the column count from the width, and from it the capacity, grid height, visible count
 * and slot frames. The functions repeat this derivation rather than share a result, so they agree
 * only when given the same width and item count.
 */
#include "core/policy/layout/ShelfTileGridLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trovane {

namespace {

// The capacity (columns x rows) must stay an int.
constexpr int maximumColumns = std::numeric_limits<int>::max() / ShelfTileGridLayout::maxRows;

int capacity(int columns) { return columns * ShelfTileGridLayout::maxRows; }

ShelfRect slotFrame(int slot, int columns, double gridHeight) {
  const int column = slot % columns;
  const int row = slot / columns;
  return {column * (ShelfTileGridLayout::tileWidth + ShelfTileGridLayout::tileGap),
          gridHeight - ShelfTileGridLayout::tileHeight - row * (ShelfTileGridLayout::tileHeight + ShelfTileGridLayout::tileGap),
          ShelfTileGridLayout::tileWidth, ShelfTileGridLayout::tileHeight};
}

}  // namespace

int ShelfTileGridLayout::columns(double containerWidth) {
  // The added gap makes up for the one that does not follow the last tile: a width of 221 gives
  // 228 / 57 = 4 columns, while 220 gives 3.
  const double fitting = std::trunc((containerWidth + tileGap) / (tileWidth + tileGap));
  // Checked in floating point before converting: NaN fails both comparisons.
  if (!(fitting >= 1 && fitting <= maximumColumns)) return 1;
  return static_cast<int>(fitting);
}

int ShelfTileGridLayout::maxVisibleTileCount(double containerWidth, int itemCount) {
  const int n = std::max(itemCount, 0);
  const int slots = capacity(columns(containerWidth));
  // Beyond capacity one slot is given up to the overflow tile: 4 columns show 8 items in full, but
  // only 7 of 9.
  return n <= slots ? n : slots - 1;
}

double ShelfTileGridLayout::gridHeightFor(double containerWidth, int itemCount) {
  const int perRow = columns(containerWidth);
  // Items beyond capacity add no height.
  const int shown = std::min(std::max(itemCount, 0), capacity(perRow));
  if (shown == 0) return 0;
  const int rows = shown / perRow + (shown % perRow != 0 ? 1 : 0);
  return rows * tileHeight + (rows - 1) * tileGap;
}

ShelfTileGridLayout::ShelfTileGridLayout(double containerWidth, int itemCount)
    : gridHeight(gridHeightFor(containerWidth, itemCount)) {
  const int perRow = columns(containerWidth);
  const int visible = maxVisibleTileCount(containerWidth, itemCount);
  tileFrames.reserve(static_cast<std::size_t>(visible));
  for (int i = 0; i < visible; ++i) tileFrames.push_back(slotFrame(i, perRow, gridHeight));
  const int slots = capacity(perRow);
  if (itemCount > slots) {
    overflowFrame = slotFrame(slots - 1, perRow, gridHeight);
    // With 9 items in 8 slots this is 2, because the item that lost the last slot is counted too.
    overflowCount = itemCount - (slots - 1);
  }
}

}  // namespace trovane
