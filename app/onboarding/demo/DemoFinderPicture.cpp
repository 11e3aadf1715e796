/*
 * Paints a still file manager window from fixed rectangles in the design space. The constructor
 * resolves the label strings and artwork once, so paint only combines them with the current
 * colours. Colours are resolved inside paint, so a change of appearance or of the selection shows
 * at the next call. The symbol arrays, labels and frame functions are tied together by index
 * alone.
 */
#include "app/onboarding/demo/DemoFinderPicture.h"

#include "app/items/ShelfBundleResources.h"
#include "app/items/ShelfColor.h"
#include "app/items/ShelfSystemFont.h"
#include "app/items/ShelfSystemSymbols.h"
#include "app/onboarding/demo/DemoCanvas.h"
#include "app/onboarding/demo/DemoSystemColors.h"
#include "core/model/LocalizedText.h"

#include <QPainter>

namespace trovane {

namespace {

constexpr std::array<const char*, 8> toolbarSymbolNames{"chevron.left", "chevron.right", "square.grid.2x2", "list.bullet",
                                                        "rectangle.split.3x1", "square.and.arrow.up", "ellipsis",
                                                        "magnifyingglass"};
// Entry i belongs to sidebarLabels_[i], so both lists must be reordered together.
constexpr std::array<const char*, 4> sidebarSymbolNames{"clock", "arrow.down.circle", "doc", "desktopcomputer"};

}  // namespace

// The first two symbols stand left of the title at x 158 and 186. The rest start right of it, 44
// apart: index 2 gives 358 and index 7 gives 578. The early return also keeps the unsigned index -
// 2 from wrapping around.
ShelfRect DemoFinderPicture::toolbarSymbol(std::size_t index) {
  if (index < 2) return {158 + 28.0 * static_cast<double>(index), 360, 22, 22};
  return {358 + 44.0 * static_cast<double>(index - 2), 360, 22, 22};
}

DemoFinderPicture::DemoFinderPicture()
    : title_(L("문서")),
      sidebarLabels_{L("최근 항목"), L("다운로드"), L("문서"), L("데스크탑")},
      icon_(ShelfApprovedArtwork::fileIcon("/Trovane Example/Notes.txt", false)),
      folderIcon_(ShelfBundleResources::image("folder-native")) {
  for (std::size_t i = 0; i < toolbarSymbols_.size(); ++i) toolbarSymbols_[i] = ShelfSystemSymbols::image(toolbarSymbolNames[i], 22);
  for (std::size_t i = 0; i < sidebarSymbols_.size(); ++i) sidebarSymbols_[i] = ShelfSystemSymbols::image(sidebarSymbolNames[i], 19);
}

// Later calls cover earlier ones, so the backgrounds come first, then the selection, then names
// and icons.
void DemoFinderPicture::paint(QPainter& painter) const {
  using Colors = DemoSystemColors;
  DemoCanvas canvas(painter, design.height);
  const QColor label = SystemColor::label().resolved();
  const ShelfRect window{0, 0, design.width, design.height};

  canvas.beginWindow(window, 14);
  canvas.fill(window, Colors::controlBackground().resolved());
  canvas.fill(sidebar, Colors::byAppearance(Colors::white(0.94), Colors::white(0.16)));
  canvas.fill(toolbar, SystemColor::windowBackground().resolved());
  // Without a selection the fill is fully transparent and leaves the background as it is.
  canvas.fill(selection, selected ? Colors::blue().resolved() : QColor(0, 0, 0, 0), 5);
  const std::array<ShelfColor, 3> lights{Colors::red(), Colors::yellow(), Colors::green()};
  for (std::size_t i = 0; i < lights.size(); ++i) canvas.fill(light(i), lights[i].resolved(), 5);

  canvas.text(title, title_, ShelfSystemFont::make(17, QFont::DemiBold), label);
  const QFont nameFont = ShelfSystemFont::make(15);
  canvas.text(name, "Notes.txt", nameFont, selected ? QColor(Qt::white) : label, Qt::AlignCenter);
  canvas.text(folderName, "Project", nameFont, label, Qt::AlignCenter);
  canvas.image(icon, icon_, label);
  canvas.image(folderIcon, folderIcon_, Colors::blue().resolved());
  for (std::size_t i = 0; i < toolbarSymbols_.size(); ++i) canvas.image(toolbarSymbol(i), toolbarSymbols_[i], label);
  const QFont sidebarFont = ShelfSystemFont::make(13);
  for (std::size_t i = 0; i < sidebarSymbols_.size(); ++i) {
    canvas.image(sidebarSymbol(i), sidebarSymbols_[i], Colors::blue().resolved());
    canvas.text(sidebarLabel(i), sidebarLabels_[i], sidebarFont, label);
  }
  canvas.endWindow(window, 14, Colors::separator().resolved());
}

}  // namespace trovane
