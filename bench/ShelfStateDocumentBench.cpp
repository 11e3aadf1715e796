// The largest state the rules allow (20 shelf entries and 20 clipboard items, each scrap at the
// archive's 1,000,000-byte limit): encoded, decoded, restored at launch and saved after a copy,
// against copying as many bytes in memory and writing them raw to a file.
#include "core/model/ShelfFilePersistenceState.h"
#include "core/model/ShelfFileRestorationPolicy.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/ProcessHeap.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace trovane {
namespace {

// The program configures its allocator first thing in main; its work is measured the same way.
[[maybe_unused]] const bool heapConfigured = ProcessHeap::keepLargeBlocksForReuse();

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

// A private temporary folder holding the state file, as the store keeps it.
class StateFolder {
 public:
  StateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovane-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern;
  }
  ~StateFolder() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  bool ok() const { return !folder_.empty(); }
  std::string path() const { return folder_ + "/shelf-files.json"; }

  // Writes raw bytes to the state file (no flush to disk).
  bool writeRaw(const std::string& bytes) const {
    const int fd = ::open(path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
    return ::close(fd) == 0 && done == bytes.size();
  }

  ShelfFilePersistenceState read() const {
    const int fd = ::open(path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "open");
    try {
      auto state = ShelfFilePersistenceState::decodedFromFile(fd);
      ::close(fd);
      return state;
    } catch (...) {
      ::close(fd);
      throw;
    }
  }

  // Writes a document as a save does: a temporary file beside the state file, then a rename
  // (without the flushes to disk, which cost the same whatever produced the bytes).
  void save(const ShelfFilePersistenceState& state) const {
    const std::string temporary = folder_ + "/.shelf-files.json.tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "open");
    state.encodeToFile(fd);
    ::close(fd);
    if (::rename(temporary.c_str(), path().c_str()) != 0) throw std::system_error(errno, std::generic_category(), "rename");
  }

 private:
  std::string folder_;
};

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

template <typename Work>
double timed(Work work) {
  const auto start = Clock::now();
  work();
  return milliseconds(Clock::now() - start);
}

// Peak resident memory: the kernel's high-water mark, which writing "5" to clear_refs resets.
std::int64_t statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
  }
  return -1;
}

// The growth of peak memory over what was resident before `work`, in bytes; -1 when the system
// cannot tell.
template <typename Work>
double peakGrowth(Work work) {
  {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    if (!reset.flush()) return -1;
  }
  const std::int64_t before = statusKilobytes("VmRSS:");
  work();
  const std::int64_t peak = statusKilobytes("VmHWM:");
  if (before < 0 || peak < 0) return -1;
  return static_cast<double>(peak - before) * 1024.0;
}

// Encoding through a small buffer that goes nowhere: what producing the bytes costs.
void encodeDiscarding(const ShelfFilePersistenceState& document, std::size_t& size) {
  size = 0;
  JsonWriter writer(256 * 1024, [&size](std::string_view bytes) {
    size += bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  });
  document.write(writer);
  writer.finish();
}

// Every figure in one run, side by side with the two baselines: copying the document's bytes
// between two buffers already in memory, and writing them raw to a file.
void LargestStateAgainstBaselines(benchmark::State& state) {
  const auto& document = largestState();
  if (!isLargest(document)) state.SkipWithError("the largest state did not come together");
  const StateFolder folder;
  if (!folder.ok()) state.SkipWithError("no temporary folder");
  const std::string text = document.encoded();
  std::string copy(text.size(), 'x');
  const std::string raw(text.size(), 'x');
  // The clipboard history a save writes next to the stored shelf: the live items as they are.
  std::vector<ClipboardHistory::Item> clipboardItems;
  for (const auto& entry : document.clipboard()) clipboardItems.push_back({entry.id, entry.scrap.snapshot()});
  const FakeEnvironment environment;
  const PosixBookmarks bookmarks(environment, PosixFileSystem::shared());
  const FileProbe probe(PosixFileSystem::shared(), [](const Url&) {
    return FileProbe::Observation{FileProbe::Observation::Unavailable{FileProbeFailure::ioError}, std::nullopt};
  });

  // The values a decoder hands back, each needing a string of its own.
  std::vector<std::string_view> values;
  for (const auto& entry : document.entries()) {
    for (const auto& item : entry.scrap->items) {
      for (const auto& representation : item.representations) values.push_back(representation.string->view());
    }
  }
  for (const auto& entry : document.clipboard()) {
    for (const auto& item : entry.scrap.items) {
      for (const auto& representation : item.representations) values.push_back(representation.data->view());
    }
  }

  double memcpyMs = 0, valuesMs = 0, encodeMs = 0, encodeStringMs = 0, decodeMs = 0, decodeFileMs = 0, restoreMs = 0,
         saveMs = 0, rawMs = 0;
  for (auto _ : state) {
    memcpyMs += timed([&] {
      std::memcpy(copy.data(), text.data(), text.size());
      benchmark::DoNotOptimize(copy.data());
    });
    // What any decoder pays at least: a fresh string for every value, its bytes copied in.
    valuesMs += timed([&] {
      std::vector<std::string> fresh(values.begin(), values.end());
      benchmark::DoNotOptimize(fresh.data());
    });
    std::size_t size = 0;
    encodeMs += timed([&] { encodeDiscarding(document, size); });
    if (size != text.size()) state.SkipWithError("the streamed document differs in size");
    encodeStringMs += timed([&] { benchmark::DoNotOptimize(document.encoded()); });
    decodeMs += timed([&] {
      const auto read = ShelfFilePersistenceState::decoded(text);
      if (!(read == document)) state.SkipWithError("the document did not read back equal");
    });
    rawMs += timed([&] {
      if (!folder.writeRaw(raw)) state.SkipWithError("raw write failed");
    });
    if (!folder.writeRaw(text)) state.SkipWithError("writing the state file failed");
    decodeFileMs += timed([&] { benchmark::DoNotOptimize(folder.read()); });
    // Launch: read the state file and restore the shelf and the clipboard history (no file
    // probes: the largest state holds only scraps).
    restoreMs += timed([&] {
      const auto stored = folder.read();
      auto entries = ShelfFileRestorationPolicy::restorableEntries(stored, probe, bookmarks);
      auto clips = ShelfFileRestorationPolicy::restorableClipboardItems(stored);
      if (entries.size() != 20 || clips.size() != 20) state.SkipWithError("the restored state is not whole");
    });
    // A copy to the clipboard: read the file, keep its shelf part, write it back with the history.
    saveMs += timed([&] {
      const auto stored = folder.read();
      folder.save(ShelfFilePersistenceState::fromPersistedEntries(stored.entries(), clipboardItems));
    });
  }
  const double runs = static_cast<double>(state.iterations());
  const double documentBytes = static_cast<double>(text.size());
  std::size_t ignored = 0;
  const double encodePeak = peakGrowth([&] { encodeDiscarding(document, ignored); });
  const double decodePeak = peakGrowth([&] { benchmark::DoNotOptimize(ShelfFilePersistenceState::decoded(text)); });
  const double decodeFilePeak = peakGrowth([&] { benchmark::DoNotOptimize(folder.read()); });

  // The same decoding again and again, each read landing in memory the previous one freed.
  benchmark::DoNotOptimize(ShelfFilePersistenceState::decoded(text));
  double decodeReusedMs = 0, memcpyAgainMs = 0;
  for (int run = 0; run < 5; ++run) {
    memcpyAgainMs += timed([&] {
      std::memcpy(copy.data(), text.data(), text.size());
      benchmark::DoNotOptimize(copy.data());
    });
    decodeReusedMs += timed([&] { benchmark::DoNotOptimize(ShelfFilePersistenceState::decoded(text)); });
  }

  state.counters["document_MB"] = documentBytes / 1e6;
  state.counters["memcpy_ms"] = memcpyMs / runs;
  state.counters["raw_write_ms"] = rawMs / runs;
  state.counters["encode_ms"] = encodeMs / runs;
  state.counters["encode_to_string_ms"] = encodeStringMs / runs;
  state.counters["decode_ms"] = decodeMs / runs;
  state.counters["decode_file_ms"] = decodeFileMs / runs;
  state.counters["launch_restore_ms"] = restoreMs / runs;
  state.counters["clipboard_save_ms"] = saveMs / runs;
  state.counters["fresh_values_ms"] = valuesMs / runs;
  state.counters["decode_reused_memory_ms"] = decodeReusedMs / 5;
  state.counters["decode_reused_memory_per_memcpy"] = decodeReusedMs / memcpyAgainMs;
  state.counters["encode_per_memcpy"] = encodeMs / memcpyMs;
  state.counters["decode_per_memcpy"] = decodeMs / memcpyMs;
  state.counters["decode_file_per_memcpy"] = decodeFileMs / memcpyMs;
  state.counters["encode_peak_per_document"] = encodePeak / documentBytes;
  state.counters["decode_peak_per_document"] = decodePeak / documentBytes;
  state.counters["decode_file_peak_per_document"] = decodeFilePeak / documentBytes;
}
BENCHMARK(LargestStateAgainstBaselines)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace trovane
