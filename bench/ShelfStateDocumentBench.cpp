// The largest state the rules allow (20 shelf entries and 20 clipboard items, each scrap at the
// archive's 1,000,000-byte limit), encoded and decoded, against writing as many bytes raw to a file.
#include "core/model/ShelfFilePersistenceState.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace trovane {
namespace {

// Text as people copy it: words, Korean, line breaks, quotes and tabs that need escaping.
std::string textOfSize(std::size_t size, char seed) {
  static constexpr std::string_view words[] = {"Shelf ", "선반 ", "\"quoted\" ", "line\n", "tab\t", "path/to/file ", "😀 "};
  std::string text;
  text.reserve(size);
  std::size_t i = static_cast<unsigned char>(seed);
  while (text.size() < size) {
    const auto word = words[i++ % std::size(words)];
    if (text.size() + word.size() > size) break;
    text.append(word);
  }
  text.append(size - text.size(), seed);
  return text;
}

// Bytes as web content and styled text arrive: anything at all.
std::string bytesOfSize(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

const ShelfFilePersistenceState& largestState() {
  static const ShelfFilePersistenceState state = [] {
    constexpr std::size_t limit = ShelfScrapArchive::maximumArchivedBytes;
    std::vector<ShelfEntry> entries;
    std::vector<ClipboardHistory::Item> clips;
    for (int i = 0; i < 20; ++i) {
      PasteboardSnapshot text({{{{std::string(PasteboardType::string),
                                  PasteboardValue::string(textOfSize(limit, static_cast<char>('a' + i)))}}}});
      entries.emplace_back(Uuid::random(), std::move(text), std::nullopt, ShelfSourceState::verified, Date{694224000.5 + i});
      PasteboardSnapshot html({{{{std::string(PasteboardType::html), PasteboardValue::data(bytesOfSize(limit, i))}}}});
      clips.push_back({Uuid::random(), std::move(html)});
    }
    return ShelfFilePersistenceState::fromEntries(entries, clips);
  }();
  return state;
}

bool isLargest(const ShelfFilePersistenceState& state) { return state.entries().size() == 20 && state.clipboard().size() == 20; }

// Writes the bytes to a fresh file in a private temporary folder, as a save would (without the
// flush to disk, which is the same for both ways of producing the bytes).
class RawFile {
 public:
  RawFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern;
  }
  ~RawFile() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  bool write(const std::string& bytes) const {
    const int fd = ::open((folder_ + "/shelf-files.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
    return ::close(fd) == 0 && done == bytes.size();
  }
  bool ok() const { return !folder_.empty(); }

 private:
  std::string folder_;
};

double seconds(std::chrono::steady_clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void EncodeLargestState(benchmark::State& state) {
  const auto& document = largestState();
  if (!isLargest(document)) state.SkipWithError("the largest state did not come together");
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string text = document.encoded();
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(EncodeLargestState)->Unit(benchmark::kMillisecond);

void DecodeLargestState(benchmark::State& state) {
  const std::string text = largestState().encoded();
  for (auto _ : state) {
    auto document = ShelfFilePersistenceState::decoded(text);
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DecodeLargestState)->Unit(benchmark::kMillisecond);

void WriteSameBytesRaw(benchmark::State& state) {
  const std::string bytes(largestState().encoded().size(), 'x');
  const RawFile file;
  if (!file.ok()) state.SkipWithError("no temporary folder");
  for (auto _ : state) {
    if (!file.write(bytes)) state.SkipWithError("raw write failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(WriteSameBytesRaw)->Unit(benchmark::kMillisecond);

// All three in the same run, side by side: the seconds each takes and how many raw writes each
// way of producing the bytes costs.
void LargestStateAgainstRawWrite(benchmark::State& state) {
  const auto& document = largestState();
  if (!isLargest(document)) state.SkipWithError("the largest state did not come together");
  const RawFile file;
  double encode = 0, decode = 0, raw = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const std::string text = document.encoded();
    encode += seconds(std::chrono::steady_clock::now() - start);

    start = std::chrono::steady_clock::now();
    const auto read = ShelfFilePersistenceState::decoded(text);
    decode += seconds(std::chrono::steady_clock::now() - start);
    if (!(read == document)) state.SkipWithError("the document did not read back equal");

    const std::string bytes(text.size(), 'x');
    start = std::chrono::steady_clock::now();
    if (!file.write(bytes)) state.SkipWithError("raw write failed");
    raw += seconds(std::chrono::steady_clock::now() - start);
    size = text.size();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["document_MB"] = static_cast<double>(size) / 1e6;
  state.counters["encode_ms"] = encode / runs * 1e3;
  state.counters["decode_ms"] = decode / runs * 1e3;
  state.counters["raw_write_ms"] = raw / runs * 1e3;
  state.counters["encode_per_raw"] = encode / raw;
  state.counters["decode_per_raw"] = decode / raw;
}
BENCHMARK(LargestStateAgainstRawWrite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trovane
