// Time to mask a 256 KiB crash log, the most the problem report reads: a realistic log (headers,
// backtrace lines with paths, JSON members, file names, UUIDs) and the inputs that make naive
// forms of the patterns backtrack (long runs of blanks, of name characters, of quotes, of
// slashes). Figures only.

#include "app/report/CrashLogRedactor.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t logSize = 256 * 1024;

std::string repeatedTo(const std::string& piece) {
  std::string text;
  while (text.size() + piece.size() <= logSize) text += piece;
  return text;
}

std::string realisticLog() {
  return repeatedTo(
      "Incident Identifier: 5A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D\n"
      "User: kim\n"
      "Process: trovane [4242]\n"
      "  \"crashReporterKey\" : \"0123456789abcdef\",\n"
      "Thread 0 Crashed:\n"
      "0   trovane+0x1a2b3c\n"
      "/home/kim/.local/bin/trovane(_ZN7trovane4Shelf5paintEv+0x42) [0x55d1c0a1b2c3]\n"
      "/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6(+0x1234) [0x7f0000001234]\n"
      "opened \"Quarterly report 2024.xlsx\" and notes.txt from file:///Users/kim/Desktop/a.pdf\n"
      "Exception Type: EXC_BAD_ACCESS (SIGSEGV) at 0x0000000000000010\n");
}

void mask(benchmark::State& state, const std::string& text) {
  const auto& redactor = trovane::CrashLogRedactor::standard();
  for (auto _ : state) {
    auto masked = redactor.redact(text);
    if (!masked) state.SkipWithError("the engine refused the text");
    benchmark::DoNotOptimize(masked);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_MaskRealisticLog(benchmark::State& state) { mask(state, realisticLog()); }
void BM_MaskBlankLines(benchmark::State& state) { mask(state, repeatedTo("  \t \n")); }
void BM_MaskNameCharacterRun(benchmark::State& state) { mask(state, repeatedTo("@")); }
void BM_MaskDottedNameRun(benchmark::State& state) { mask(state, repeatedTo("a.(")); }
void BM_MaskQuotes(benchmark::State& state) { mask(state, repeatedTo("\" ")); }
void BM_MaskSlashes(benchmark::State& state) { mask(state, repeatedTo("/a")); }

}  // namespace

BENCHMARK(BM_MaskRealisticLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskBlankLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskNameCharacterRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskDottedNameRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskQuotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskSlashes)->Unit(benchmark::kMillisecond);
