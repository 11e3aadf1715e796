// What reading the settings file costs when something hostile stands in its place: the time of
// one read (file to values, or to the refusal), and the peak memory it takes above the process
// before it ("peak_MiB", measured once in a child process), beside the size bound of 1 MiB.
// The same for the user-dirs file that bookmark resolution reads.
#include "platform/fake/FakeEnvironment.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PropertyListCodec.h"
#include "platform/posix/PropertyListDictionaryFile.h"
#include "platform/posix/RegularFileReader.h"
#include "platform/posix/XdgUserDirectories.h"
#include "tests/support/HostilePropertyLists.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using namespace trovane;

struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "trovane-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string xmlDictionaryOfKeys(std::size_t keys) {
  std::string xml = "<plist version=\"1.0\"><dict>";
  for (std::size_t i = 0; i < keys; ++i) xml += "<key>k" + std::to_string(i) + "</key><true/>";
  return xml + "</dict></plist>";
}

// What the settings store does with the file, short of setting it aside: read it within the
// bound and decode it. Answers the number of values read.
std::size_t readSettings(const fs::path& path) {
  const auto file = RegularFileReader::read(path, PropertyListDictionaryFile::maximumSize);
  if (file.status != RegularFileReader::Status::read) return 0;
  const auto value = PropertyListCodec::decode(file.bytes);
  if (!value) return 0;
  const auto* dictionary = value->get<PropertyListDictionary>();
  const auto* array = value->get<PropertyListArray>();
  return dictionary ? dictionary->size() : array ? array->size() : 1;
}

// A "Vm...:" figure of /proc/self/status, in bytes.
std::size_t statusBytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stoull(line.substr(field.size())) * 1024;
  }
  return 0;
}

// The peak resident memory `action` adds, measured in a child process whose peak is reset
// first.
double peakMebibytes(const std::function<void()>& action) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to what is resident now
    const std::size_t before = statusBytes("VmRSS:");
    action();
    const double peak = static_cast<double>(statusBytes("VmHWM:") - std::min(before, statusBytes("VmHWM:")));
    ::_exit(::write(channel[1], &peak, sizeof peak) == sizeof peak ? 0 : 1);
  }
  ::close(channel[1]);
  double peak = -1;
  if (::read(channel[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return peak < 0 ? peak : peak / (1 << 20);
}

// One hostile input in place of the settings file.
void readHostileSettings(benchmark::State& state, const std::function<void(const fs::path&)>& make) {
  const Folder folder;
  const fs::path path = folder.path / "com.kelva.trovane.plist";
  make(path);
  // Measured before any read, so that no memory kept by the allocator from earlier reads hides
  // what one read takes.
  ::malloc_trim(0);
  state.counters["peak_MiB"] = peakMebibytes([&] { benchmark::DoNotOptimize(readSettings(path)); });
  std::size_t values = 0;
  for (auto _ : state) benchmark::DoNotOptimize(values = readSettings(path));
  state.counters["values"] = static_cast<double>(values);
  state.counters["file_MiB"] =
      fs::is_regular_file(path) ? static_cast<double>(fs::file_size(path)) / (1 << 20) : 0.0;
}

const auto writing = [](std::function<std::string()> bytes) {
  return [bytes](const fs::path& path) { write(path, bytes()); };
};

BENCHMARK_CAPTURE(readHostileSettings, fifo, [](const fs::path& path) { ::mkfifo(path.c_str(), 0600); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readHostileSettings, link_to_dev_zero,
                  [](const fs::path& path) { fs::create_symlink("/dev/zero", path); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readHostileSettings, oversize_800000_keys, writing([] { return xmlDictionaryOfKeys(800000); }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readHostileSettings, keys_beyond_the_limit, writing([] { return xmlDictionaryOfKeys(45000); }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readHostileSettings, keys_at_the_limit, writing([] { return xmlDictionaryOfKeys(20000); }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readHostileSettings, deep_xml_nesting,
                  writing([] { return "<plist>" + repeated("<array>", 140000) + "</plist>"; }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readHostileSettings, reserve_chain, writing([] { return testing::reserveChain(260000); }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readHostileSettings, xml_values_filling_the_bound,
                  writing([] { return "<plist><array>" + repeated("<true/>", 149000) + "</array></plist>"; }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readHostileSettings, xml_values_at_the_limit,
                  writing([] { return "<plist><array>" + repeated("<true/>", 24999) + "</array></plist>"; }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readHostileSettings, binary_values_filling_the_bound, writing([] {
                    return PropertyListCodec::encodeBinary(PropertyListArray(100000, PropertyListValue(true)));
                  }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readHostileSettings, binary_long_text, writing([] {
                    return PropertyListCodec::encodeBinary(PropertyListArray(1, PropertyListValue(std::string(900000, 'x'))));
                  }))
    ->Unit(benchmark::kMillisecond);

// The user-dirs file: the most lines the bound lets through, and the 40,000 lines that took
// over a second when every line was looked up among all before it.
void searchPlacesWithUserDirs(benchmark::State& state) {
  const Folder folder;
  fs::create_directories(folder.path / "config");
  std::string lines;
  for (int i = 0; i < state.range(0); ++i) lines += "XDG_F" + std::to_string(i) + "_DIR=\"$HOME/f" + std::to_string(i) + "\"\n";
  write(folder.path / "config/user-dirs.dirs", lines);
  const FakeEnvironment environment(
      {{"HOME", (folder.path / "home").string()}, {"XDG_CONFIG_HOME", (folder.path / "config").string()}});
  const PosixBookmarks bookmarks(environment);
  std::size_t places = 0;
  for (auto _ : state) benchmark::DoNotOptimize(places = bookmarks.searchPlaces("/srv/plan.txt").size());
  state.counters["lines"] = static_cast<double>(state.range(0));
  state.counters["places"] = static_cast<double>(places);
  state.counters["file_KiB"] = static_cast<double>(lines.size()) / 1024;
}
BENCHMARK(searchPlacesWithUserDirs)->Arg(2400)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
