// Rebuilding and laying out a full shelf (20 long-named files, 20 clipboard chips) on Qt's
// offscreen platform, and how often the rows measure their names while doing so. Figures only.

#include "app/items/ShelfFileRowView.h"
#include "app/items/ShelfItemServices.h"
#include "app/items/ShelfItemView.h"
#include "app/shelf/ShelfView.h"
#include "foundation/Url.h"
#include "platform/PasteboardType.h"
#include "platform/fake/FakeBookmarks.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeScreenSpace.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

using namespace trovane;

namespace {

PasteboardSnapshot text(const std::string& value) {
  return PasteboardSnapshot({PasteboardSnapshot::Item{
      {PasteboardSnapshot::Representation{std::string(PasteboardType::string), PasteboardValue::string(value)}}}});
}

struct FullShelf {
  FullShelf() : view(ShelfViewServices{.fileSystem = fileSystem, .bookmarks = bookmarks, .screenSpace = screens, .itemServices = &itemServices}) {
    PasteboardSnapshot files;
    for (int i = 0; i < 20; ++i) {
      const std::string path = "/shelf/" + std::string(i % 2 ? "2026년 4분기 사업 계획 보고서 최종 수정본 " : "Quarterly revenue projections, revised draft ") +
                               std::to_string(i) + (i % 2 ? ".pdf" : ".xlsx");
      fileSystem.createFile(path, 100);
      files.items.push_back(PasteboardSnapshot::Item{{PasteboardSnapshot::Representation{
          std::string(PasteboardType::fileURL), PasteboardValue::string(Url::fileUrl(path)->absoluteString())}}});
    }
    view.store(files, 0);
    for (int i = 0; i < 20; ++i) clips.push_back({Uuid::random(), text("클립보드 항목 " + std::to_string(i))});
    view.show();
    view.layoutIfNeeded();
  }
  FakeFileSystem fileSystem;
  FakeBookmarks bookmarks{fileSystem};
  FakeScreenSpace screens{{WindowSystemScreen{"screen", {0, 0, 1440, 900}, {0, 0, 1440, 900}}}};
  ShelfItemServices itemServices;
  // Shows the clipboard items again, each time as a new list so that every chip is rebuilt.
  void rebuildChips() {
    flip = !flip;
    auto next = clips;
    if (flip) next.front().id = Uuid::random();
    view.setClipboardItems(next);
  }

  ShelfView view;
  std::vector<ClipboardHistory::Item> clips;
  bool flip = false;
};

void BM_RebuildAndLayoutFullShelf(benchmark::State& state) {
  FullShelf shelf;
  for (auto _ : state) {
    shelf.view.reloadItems();
    shelf.rebuildChips();
    shelf.view.layoutIfNeeded();
    // Replaced rows and chips are deleted from the event loop.
    QCoreApplication::processEvents();
  }
  long measures = 0;
  for (const auto& row : shelf.view.rows()) measures += row->itemView().titleMeasureCount();
  state.counters["nameMeasuresPerRowAfterOneLayout"] = double(measures) / double(shelf.view.rows().size());
}
BENCHMARK(BM_RebuildAndLayoutFullShelf)->Unit(benchmark::kMicrosecond);

void BM_StoreIntoFullShelf(benchmark::State& state) {
  FullShelf shelf;
  for (auto _ : state) {
    benchmark::DoNotOptimize(shelf.view.store(text("one more"), 0));
    shelf.view.layoutIfNeeded();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_StoreIntoFullShelf)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The two halves of a rebuild: the 20 rows alone, the 20 chips alone (each laid out once).
void BM_RebuildRowsOnly(benchmark::State& state) {
  FullShelf shelf;
  for (auto _ : state) {
    shelf.view.reloadItems();
    shelf.view.layoutIfNeeded();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_RebuildRowsOnly)->Unit(benchmark::kMicrosecond);

void BM_RebuildChipsOnly(benchmark::State& state) {
  FullShelf shelf;
  for (auto _ : state) {
    shelf.rebuildChips();
    shelf.view.layoutIfNeeded();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_RebuildChipsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
