// Reading a clipboard capture at the 64,000,000-byte cap, and asking it the questions the shelf
// asks. "payload copies" counts the copies of representation bytes made on the way in: none from
// a pasteboard that already holds shared values, and exactly one per representation from a
// pasteboard that hands out fresh bytes, as a platform clipboard does.
#include "core/model/PasteboardSnapshot.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "platform/memory/MemoryPasteboard.h"
#include "platform/posix/ProcessHeap.h"

#include <benchmark/benchmark.h>

namespace trovane {
namespace {

// The program configures its allocator first thing in main; its work is measured the same way.
[[maybe_unused]] const bool heapConfigured = ProcessHeap::keepLargeBlocksForReuse();

constexpr std::int64_t captureBytes = 64'000'000;

struct Capture {
  SharedString text;
  SharedString png;
  SharedString tiff;
  MemoryPasteboard pasteboard{"trovane-bench"};

  Capture()
      : text(std::string(16'000'000, 'a')), png(std::string(48'000'000, 'p')), tiff(std::string(96'000'000, 't')) {
    // Text and PNG fill the cap exactly; the TIFF beside the PNG is skipped, not charged.
    PasteboardSnapshot::Item item{{{"public.utf8-plain-text", PasteboardValue::string(text)},
                                   {"public.tiff", PasteboardValue::data(tiff)},
                                   {"public.png", PasteboardValue::data(png)}}};
    pasteboard.clearContents();
    pasteboard.writeObjects({std::make_shared<const PasteboardSnapshotItemWriter>(item, std::vector<std::string>{})});
  }
};

const Capture& capture() {
  static const Capture made;
  return made;
}

double payloadCopies(const PasteboardSnapshot& snapshot, const Capture& source) {
  double copies = 0;
  for (const auto& representation : snapshot.items.at(0).representations) {
    const SharedString* held = representation.value.stringValue() ? representation.value.stringValue() : representation.value.dataValue();
    const bool shared = held && (held->sharesStorageWith(source.text) || held->sharesStorageWith(source.png));
    if (!shared) ++copies;
  }
  return copies;
}

void BM_BudgetedRead(benchmark::State& state) {
  const Capture& source = capture();
  double copies = 0;
  for (auto _ : state) {
    PasteboardSnapshot snapshot(source.pasteboard, captureBytes);
    if (snapshot.didExceedByteBudget || snapshot.items.empty()) {
      state.SkipWithError("the capture did not fit its budget");
      return;
    }
    copies = payloadCopies(snapshot, source);
    benchmark::DoNotOptimize(snapshot);
  }
  state.counters["payload copies"] = copies;
  state.counters["captured bytes"] = static_cast<double>(captureBytes);
}
BENCHMARK(BM_BudgetedRead);

// Hands out every value as a fresh copy of its bytes and never as a property list, the way a
// platform clipboard gives its data; counts the copies.
class CopyingPasteboard final : public Pasteboard {
 public:
  explicit CopyingPasteboard(const Pasteboard& source) : source_(source) {}
  std::string name() const override { return "trovane-bench-copying"; }
  std::int64_t changeCount() const override { return source_.changeCount(); }
  std::size_t itemCount() const override { return source_.itemCount(); }
  std::vector<std::string> types(std::size_t item) const override { return source_.types(item); }
  std::optional<PasteboardValue> propertyList(std::size_t, std::string_view) const override { return std::nullopt; }
  std::optional<SharedString> string(std::size_t item, std::string_view type) const override {
    return copied(source_.string(item, type));
  }
  std::optional<SharedString> data(std::size_t item, std::string_view type) const override {
    return copied(source_.data(item, type));
  }
  std::int64_t clearContents() override { return 0; }
  bool writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>&) override { return false; }

  mutable int copies = 0;

 private:
  std::optional<SharedString> copied(const std::optional<SharedString>& value) const {
    if (!value) return std::nullopt;
    ++copies;
    return SharedString(std::string(value->view()));
  }
  const Pasteboard& source_;
};

void BM_BudgetedReadFromCopyingPasteboard(benchmark::State& state) {
  const CopyingPasteboard pasteboard(capture().pasteboard);
  double copiesPerRepresentation = 0;
  for (auto _ : state) {
    pasteboard.copies = 0;
    PasteboardSnapshot snapshot(pasteboard, captureBytes);
    if (snapshot.items.empty()) {
      state.SkipWithError("the capture did not fit its budget");
      return;
    }
    copiesPerRepresentation = pasteboard.copies / static_cast<double>(snapshot.items[0].representations.size());
    benchmark::DoNotOptimize(snapshot);
  }
  state.counters["payload copies per representation"] = copiesPerRepresentation;
}
BENCHMARK(BM_BudgetedReadFromCopyingPasteboard)->Unit(benchmark::kMillisecond);

void BM_BudgetedReadOneByteShort(benchmark::State& state) {
  const Capture& source = capture();
  for (auto _ : state) {
    PasteboardSnapshot snapshot(source.pasteboard, captureBytes - 1);
    benchmark::DoNotOptimize(snapshot.didExceedByteBudget);
  }
}
BENCHMARK(BM_BudgetedReadOneByteShort);

void BM_EstimatedByteCount(benchmark::State& state) {
  const PasteboardSnapshot snapshot(capture().pasteboard, captureBytes);
  std::int64_t count = 0;
  for (auto _ : state) {
    count = snapshot.estimatedByteCount();
    benchmark::DoNotOptimize(count);
  }
  state.counters["estimated bytes"] = static_cast<double>(count);
}
BENCHMARK(BM_EstimatedByteCount);

void BM_CopySnapshot(benchmark::State& state) {
  const PasteboardSnapshot snapshot(capture().pasteboard, captureBytes);
  for (auto _ : state) {
    PasteboardSnapshot copy = snapshot;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopySnapshot);

void BM_TitleAndPreview(benchmark::State& state) {
  const PasteboardSnapshot snapshot(capture().pasteboard, captureBytes);
  for (auto _ : state) {
    benchmark::DoNotOptimize(snapshot.displayTitle());
    benchmark::DoNotOptimize(snapshot.scrapTextPreview(3, 200));
  }
}
BENCHMARK(BM_TitleAndPreview);

// A drop of many files (one file URL per item, as a file manager drags them): collecting the
// file URLs, each once, grows with the number of files, not with its square.
void BM_FileURLsOfALargeDrop(benchmark::State& state) {
  const auto files = static_cast<std::size_t>(state.range(0));
  std::vector<PasteboardSnapshot::Item> items;
  items.reserve(files);
  for (std::size_t i = 0; i < files; ++i) {
    const std::string path = "/home/user/Pictures/holiday/IMG_" + std::to_string(100000 + i) + ".jpg";
    items.push_back(PasteboardSnapshot::Item{{{"public.file-url", PasteboardValue::string(Url::fileUrl(path)->absoluteString())}}});
  }
  const PasteboardSnapshot drop(std::move(items));
  std::size_t found = 0;
  for (auto _ : state) {
    found = drop.fileURLs().size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["files"] = static_cast<double>(found);
  // The time per file, to compare across sizes: the goal is the same figure at every size.
  state.counters["time_per_file"] =
      benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FileURLsOfALargeDrop)->RangeMultiplier(10)->Range(100, 100'000)->Unit(benchmark::kMillisecond)->Complexity();

// Text from a platform pasteboard enters through one UTF-8 check; valid text is kept, not copied.
void BM_TextEntering(benchmark::State& state) {
  const SharedString& text = capture().text;
  double copies = 0;
  for (auto _ : state) {
    const PasteboardValue value = PasteboardValue::string(text);
    copies = value.stringValue()->sharesStorageWith(text) ? 0 : 1;
    benchmark::DoNotOptimize(value);
  }
  state.counters["payload copies"] = copies;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TextEntering)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane
