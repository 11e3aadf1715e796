// Samples per second through the shake detector and the drag monitor's pointer session, on a
// recorded-style stream of presses: straight drags, slow wiggles and real shakes, sampled at
// 125 Hz with hand jitter. Also counts heap allocations while the stream runs: the detector must
// allocate nothing per sample once warmed up.

#include "core/policy/drag/DragMonitorPointerSession.h"
#include "core/policy/drag/ShakeDetector.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <random>
#include <vector>

namespace {

std::atomic<long long> allocationCount{0};

}  // namespace

// Counting replacements of the global allocation functions. GCC cannot see that the replaced
// `operator new` returns malloc's memory, so it would flag the matching free().
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace trovane {
namespace {

ShakeDetector::Configuration monitorConfiguration() { return {20, 85, 2, 0.75, 0.65, 1.05, 0.65}; }

enum class Gesture { straightDrag, slowWiggle, shake };

// One left-mouse press: the samples from mouse-down to mouse-up.
struct Press {
  Gesture gesture;
  std::vector<PointerSample> samples;
};

class StreamRecorder {
 public:
  std::vector<Press> presses;

  // A drag across the screen at a steady speed, slightly off the horizontal.
  void straightDrag(double seconds, double speed, double slope) {
    record(Gesture::straightDrag, seconds, [&](double t) { return std::pair{speed * t, slope * speed * t}; });
  }

  // Side to side so slowly that no stroke finishes within the gesture window.
  void slowWiggle(double seconds, double amplitude, double period) {
    record(Gesture::slowWiggle, seconds,
           [&](double t) { return std::pair{amplitude * std::sin(2 * std::numbers::pi * t / period), 0.0}; });
  }

  // A real shake: a still start, then quick side-to-side strokes.
  void shake(double seconds, double amplitude, double frequency) {
    record(Gesture::shake, seconds, [&](double t) {
      const double x = t < 0.2 ? 0.0 : amplitude * std::sin(2 * std::numbers::pi * frequency * (t - 0.2));
      return std::pair{x, 0.15 * x};
    });
  }

 private:
  static constexpr double sampleInterval = 1.0 / 125;

  template <typename Path>
  void record(Gesture gesture, double seconds, Path path) {
    Press press{gesture, {}};
    const double startX = origin_(random_);
    const double startY = origin_(random_);
    for (double t = 0; t < seconds; t += sampleInterval) {
      const auto [x, y] = path(t);
      press.samples.push_back(PointerSample{startX + x + jitter_(random_), startY + y + jitter_(random_), clock_ + t, false});
    }
    clock_ += seconds + 0.4;  // the hand rests between presses
    presses.push_back(std::move(press));
  }

  std::mt19937 random_{20240607};
  std::normal_distribution<double> jitter_{0.0, 0.8};
  std::uniform_real_distribution<double> origin_{200.0, 1200.0};
  double clock_ = 1000.0;
};

const std::vector<Press>& recordedStream() {
  static const std::vector<Press> stream = [] {
    StreamRecorder recorder;
    for (int round = 0; round < 20; ++round) {
      recorder.straightDrag(1.2, 450, 0.1);
      recorder.slowWiggle(2.0, 60, 2.4);
      recorder.shake(1.0, 45, 4.0);
      recorder.straightDrag(0.6, 900, -0.3);
      recorder.shake(1.6, 70, 3.0);
    }
    return recorder.presses;
  }();
  return stream;
}

std::size_t sampleCount(const std::vector<Press>& stream) {
  std::size_t count = 0;
  for (const auto& press : stream) count += press.samples.size();
  return count;
}

// Runs the stream through a detector reset at every press, as the pointer session does.
long long detectAll(ShakeDetector& detector, const std::vector<Press>& stream) {
  long long detections = 0;
  for (const auto& press : stream) {
    detector.reset();
    for (const auto& sample : press.samples) detections += detector.record(sample).has_value();
  }
  return detections;
}

// Summoning presses of each gesture kind.
struct Summons {
  long long straightDrags = 0;
  long long slowWiggles = 0;
  long long shakes = 0;

  long long& of(Gesture gesture) {
    switch (gesture) {
      case Gesture::straightDrag:
        return straightDrags;
      case Gesture::slowWiggle:
        return slowWiggles;
      case Gesture::shake:
        break;
    }
    return shakes;
  }
};

// Runs the stream through the pointer session the way the monitor does when the drag is real:
// every candidate is confirmed and the rest of the press reports shelf movement.
void summonAll(DragMonitorPointerSession& session, const std::vector<Press>& stream, Summons& summons) {
  for (const auto& press : stream) {
    session.begin(false);
    for (const auto& sample : press.samples) {
      const auto decision = session.dragged(sample, false);
      if (std::holds_alternative<DragMonitorPointerDecision::ActivationCandidate>(decision)) {
        session.confirmShelfActivated();
      }
      benchmark::DoNotOptimize(decision);
    }
    summons.of(press.gesture) += session.end();
  }
}

double perRun(const benchmark::State& state, long long count) {
  return static_cast<double>(count) / static_cast<double>(state.iterations());
}

void reportStream(benchmark::State& state, std::size_t samples, long long allocations) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples));
  state.counters["samples/run"] = static_cast<double>(samples);
  state.counters["allocs/sample"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * samples);
}

void BM_ShakeDetectorRecord(benchmark::State& state) {
  const auto& stream = recordedStream();
  const std::size_t samples = sampleCount(stream);
  ShakeDetector detector(monitorConfiguration());
  detectAll(detector, stream);  // warm up: the stroke list reaches its working size

  long long found = 0;
  const long long allocationsBefore = allocationCount.load();
  for (auto _ : state) found += detectAll(detector, stream);
  reportStream(state, samples, allocationCount.load() - allocationsBefore);
  state.counters["detections/run"] = perRun(state, found);
}
BENCHMARK(BM_ShakeDetectorRecord);

void BM_PointerSessionDragged(benchmark::State& state) {
  const auto& stream = recordedStream();
  const std::size_t samples = sampleCount(stream);
  DragMonitorPointerSession session{ShakeDetector(monitorConfiguration())};
  Summons warmUp;
  summonAll(session, stream, warmUp);

  Summons summons;
  const long long allocationsBefore = allocationCount.load();
  for (auto _ : state) summonAll(session, stream, summons);
  reportStream(state, samples, allocationCount.load() - allocationsBefore);
  // Presses that summoned the shelf, per run of 40 straight drags, 20 slow wiggles and 40 shakes.
  state.counters["summons:straight"] = perRun(state, summons.straightDrags);
  state.counters["summons:wiggle"] = perRun(state, summons.slowWiggles);
  state.counters["summons:shake"] = perRun(state, summons.shakes);
}
BENCHMARK(BM_PointerSessionDragged);

}  // namespace
}  // namespace trovane
