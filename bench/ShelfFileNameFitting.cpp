// How long fitting a file name into a label takes, for names of typical and extreme length.
#include "core/policy/presentation/ShelfFileNameFitting.h"
#include "foundation/Unicode.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using trovane::ShelfFileNameFitting;
using trovane::Unicode;

double characterWidth(std::string_view text) { return static_cast<double>(Unicode::graphemeCount(text)); }

std::string nameOfSyllables(std::size_t count) {
  std::string name;
  for (std::size_t i = 0; i < count; ++i) name += (i % 2 == 0) ? "회" : "의";
  return name + ".pdf";
}

// A Korean name at the usual 255-byte file name limit (84 syllables).
void BM_FitKoreanNameAtTheFileNameLimit(benchmark::State& state) {
  const std::string name = nameOfSyllables(84);
  for (auto _ : state) benchmark::DoNotOptimize(ShelfFileNameFitting::fit(name, 24, characterWidth));
}
BENCHMARK(BM_FitKoreanNameAtTheFileNameLimit);

// Measurements per fit grow with the logarithm of the name's length.
void BM_FitLongName(benchmark::State& state) {
  const std::string name = nameOfSyllables(static_cast<std::size_t>(state.range(0)));
  int measurements = 0;
  const auto counting = [&](std::string_view text) {
    ++measurements;
    return characterWidth(text);
  };
  for (auto _ : state) benchmark::DoNotOptimize(ShelfFileNameFitting::fit(name, 24, counting));
  state.counters["measurements"] = benchmark::Counter(measurements, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FitLongName)->RangeMultiplier(16)->Range(16, 65536);

// A name that fits is measured once and returned as it is.
void BM_NameThatFits(benchmark::State& state) {
  const std::string name = "report.pdf";
  for (auto _ : state) benchmark::DoNotOptimize(ShelfFileNameFitting::fit(name, 24, characterWidth));
}
BENCHMARK(BM_NameThatFits);

}  // namespace
