// Building a full shelf's tiles (20 entries with long names) and its clipboard strip (20 chips),
// laid out at the grid's size: the time of one rebuild, and how often names are measured to fit
// them (the "measures/row" counter; a second layout at the same width measures nothing). Also
// the drag-out's identity check of 20 real files, and opening a file entry's context menu
// (which reads the file's colour tags).

#include "app/items/ShelfClipboardChipView.h"
#include "app/items/ShelfFileRowView.h"
#include "app/items/ShelfItemServices.h"
#include "app/items/ShelfItemView.h"
#include "app/items/ShelfThemePalette.h"
#include "core/model/FileIdentity.h"
#include "core/model/FileProbe.h"
#include "foundation/SharedString.h"
#include "platform/PasteboardType.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/XattrFileTags.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <fstream>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace trovane;


// Builds the tiles' input without touching the disk: the paths are only turned into URLs, the
// references carry no captured identity, and the verified state is passed in, not found by a
// check. The index in the middle keeps the 20 names distinct, between two long runs of Korean and
// Latin text.
std::vector<ShelfEntry> longNamedEntries() {
  std::vector<ShelfEntry> entries;
  for (int index = 0; index < 20; ++index) {
    const std::string name = "/home/user/Documents/분기별 매출 보고서 최종 수정본 검토 완료 버전 " + std::to_string(index) +
                             " Quarterly revenue report final.xlsx";
    const Url url = *Url::fileUrl(name);
    entries.emplace_back(Uuid::random(), PasteboardSnapshot(url), FileReference(url), ShelfSourceState::verified,
                         std::nullopt);
  }
  return entries;
}

// Each capture holds one item with a single text representation. The index makes every text
// different, and the 80 trailing letters give it a long run without a break.
std::vector<ClipboardHistory::Item> captures() {
  std::vector<ClipboardHistory::Item> items;
  for (int index = 0; index < 20; ++index) {
    const std::string text = "클립보드 " + std::to_string(index) + " https://example.com/a/long/address/" + std::string(80, 'x');
    items.push_back({Uuid::random(), PasteboardSnapshot({PasteboardSnapshot::Item{
                                         {{std::string(PasteboardType::string), PasteboardValue::string(SharedString(text))}}}})});
  }
  return items;
}

// Entries, clips and palette are made once before the loop, so the timing covers creating, laying
// out and destroying the widgets, not preparing their data.
void FullShelfRebuild(benchmark::State& state) {
  const auto entries = longNamedEntries();
  const auto clips = captures();
  const auto palette = ShelfThemePalette::resolved(ShelfTheme::nativeTeal, DesktopAppearance::light);
  QWidget area;
  area.resize(380, 2400);
  // Shown before the loop because a child widget's show() makes it visible only once its parent is
  // visible.
  area.show();
  double measures = 0;
  for (auto _ : state) {
    // Owns this pass's widgets, although `area` is their parent too. They are destroyed at the end
    // of the pass, inside the timed region, and a destroyed child leaves its parent's list, so
    // `area` neither deletes them again nor gathers them from pass to pass.
    std::vector<std::unique_ptr<QWidget>> made;
    int row = 0;
    for (const auto& entry : entries) {
      auto view = std::make_unique<ShelfFileRowView>(ShelfItem{entry}, TransferOperation::auto_, false, &area);
      view->setArrangement(ShelfFileArrangement::grid);
      view->setThemePalette(palette);
      // Two columns 190 apart and rows 120 apart: entry 5 lands at x 190, y 240. The last, entry
      // 19, ends at y 1192, above the chips that start at 1300.
      view->setGeometry((row % 2) * 190, (row / 2) * 120, 178, 112);
      view->show();
      // The shelf lays out again at the same size after it recolours.
      view->resize(178, 112);
      // Read after the second sizing, so the figure covers both layouts of this new view.
      measures += view->itemView().titleMeasureCount();
      made.push_back(std::move(view));
      ++row;
    }
    int chipRow = 0;
    for (const auto& clip : clips) {
      auto chip = std::make_unique<ShelfClipboardChipView>(clip, std::nullopt, &area);
      chip->setPalette(palette);
      chip->applyColors();
      chip->setGeometry(0, 1300 + chipRow++ * 40, 380, 40);
      chip->show();
      made.push_back(std::move(chip));
    }
    benchmark::DoNotOptimize(made.data());
  }
  // Averaged here by hand over passes and file entries, chips left out: 4,000 measures in 100
  // passes of 20 entries give 2.
  state.counters["measures/row"] = benchmark::Counter(measures / double(state.iterations() * entries.size()));
}
BENCHMARK(FullShelfRebuild)->Unit(benchmark::kMillisecond);

// Twenty files captured in a temporary folder, as entries.
struct RealFiles {
  // Deletes the directory and its files when destroyed, so a RealFiles must outlive the loop that
  // reads them.
  QTemporaryDir folder;
  PosixFileSystem fileSystem;
  std::vector<ShelfEntry> entries;

  RealFiles() {
    for (int index = 0; index < 20; ++index) {
      const std::string path = folder.path().toStdString() + "/file " + std::to_string(index) + ".txt";
      // The temporary stream closes at the end of this statement, so the content is written out
      // before the identity is captured below.
      std::ofstream(path) << "content " << index;
      const Url url = *Url::fileUrl(path);
      entries.emplace_back(Uuid::random(), PasteboardSnapshot(url),
                           FileReference(url, std::nullopt, FileIdentity::capture(url, fileSystem)),
                           ShelfSourceState::verified, std::nullopt);
    }
  }
};

// One pass checks all 20 files, so the reported time is for the whole drag, not per file. The view
// itself is built for the first item only; the full list goes in with each call.
void DragOutIdentityCheckOf20Files(benchmark::State& state) {
  RealFiles files;
  const FileProbe probe(files.fileSystem);
  ShelfItemServices services;
  // The services hold a plain pointer, so the probe is declared before the view and outlives it.
  services.fileProbe = &probe;
  ShelfItemView::Items items;
  for (const auto& entry : files.entries) items.push_back(ShelfItem{entry});
  ShelfItemView view(items.front(), TransferOperation::auto_, ShelfItemView::Presentation::shelfTile, true, nullptr,
                     services);
  for (auto _ : state) {
    auto assessment = view.assessSourceIdentity(items);
    benchmark::DoNotOptimize(assessment);
  }
}
BENCHMARK(DragOutIdentityCheckOf20Files)->Unit(benchmark::kMicrosecond);

// Times building the menu for one file, without popping it up. RealFiles sets no colour tags on
// its files.
void OpeningAFileEntrysContextMenu(benchmark::State& state) {
  RealFiles files;
  const XattrFileTags tags;
  ShelfItemServices services;
  services.fileTags = &tags;
  ShelfItemView view(ShelfItem{files.entries.front()}, TransferOperation::auto_, ShelfItemView::Presentation::shelfTile,
                     false, nullptr, services);
  for (auto _ : state) {
    auto menu = view.buildContextMenu();
    benchmark::DoNotOptimize(menu.get());
  }
}
BENCHMARK(OpeningAFileEntrysContextMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
