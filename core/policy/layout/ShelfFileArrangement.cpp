/*
 * Works out the height of both arrangements, chooses between them by the grid's height alone, and
 * turns a file's index into a frame measured down from the content's top. The last row ends at y 0
 * only when the height given to frame is the one contentHeight returns for the same arrangement
 * and count.
 */
#include "core/policy/layout/ShelfFileArrangement.h"

#include "core/policy/layout/LayoutLength.h"

#include <algorithm>

namespace trovane {

namespace {

// Counted in floating point so that no count overflows on the way.
double stackedHeight(int count, double itemHeight, double gap) {
  if (count <= 0) return 0;
  const double n = count;
  return n * itemHeight + (n - 1) * gap;
}

}  // namespace

double ShelfFileArrangement::gridContentHeight(int fileCount) {
  if (fileCount <= 0) return 0;
  // Rounds up without adding to the count first, which could overflow: 5 files give 2 + 1 = 3
  // rows, 352 high.
  const int rows = fileCount / Grid::columns + (fileCount % Grid::columns != 0 ? 1 : 0);
  return stackedHeight(rows, Grid::tileHeight, Grid::rowGap);
}

double ShelfFileArrangement::listContentHeight(int fileCount) {
  return stackedHeight(fileCount, List::rowHeight, List::rowGap);
}

ShelfFileArrangement ShelfFileArrangement::resolve(int fileCount, double viewportHeight) {
  const double viewport = std::isnan(viewportHeight) ? 0.0 : viewportHeight;
  // For those 5 files a viewport of 351.5 still gets the grid and 351.4 gets the list.
  return viewport + 0.5 < gridContentHeight(fileCount) ? list : grid;
}

double ShelfFileArrangement::contentHeight(int fileCount) const {
  return value == grid ? gridContentHeight(fileCount) : listContentHeight(fileCount);
}

ShelfRect ShelfFileArrangement::frame(int index, double width, double contentHeight) const {
  const double top = finiteLayoutLength(contentHeight);
  if (value == grid) {
    const double tileWidth = std::max((finiteLayoutLength(width) - Grid::columnGap) / 2, 0.0);
    const int column = index % Grid::columns;
    const int row = index / Grid::columns;
    return {(tileWidth + Grid::columnGap) * column, top - Grid::tileHeight - row * (Grid::tileHeight + Grid::rowGap),
            tileWidth, Grid::tileHeight};
  }
  return {0, top - List::rowHeight - index * (List::rowHeight + List::rowGap), finiteLayoutLength(width),
          List::rowHeight};
}

}  // namespace trovane
