// The drag monitor's cost per pointer event. In process: the monitor's own work for one drag
// event (modifier test, coordinate flip, one detector step) over fakes, on a stream of presses
// that shake and summon. On the X server named by DISPLAY (skipped without one): the X round trip
// the preferred watcher adds per batch of raw motion (one pointer query), which must stay well
// below the time between two events of a fast mouse (1 ms at 1000 Hz).

#include "app/capture/DragOfferReadability.h"
#include "app/capture/GlobalDragMonitor.h"
#include "platform/fake/FakeDragSelection.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakeGlobalPointerSource.h"
#include "platform/fake/FakeLogger.h"
#include "platform/fake/FakeScreenSpace.h"
#include "platform/x11/X11Connection.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace trovane {
namespace {

void MonitorPerDragEvent(benchmark::State& state) {
  FakeGlobalPointerSource pointer;
  FakeDragSelection selection;
  FakeFrontmostApplication frontmost;
  FakeScreenSpace screens({{"primary", {0, 0, 1440, 900}, {0, 0, 1440, 876}}});
  FakeLogger logger;
  double& clock = pointer.now;
  long long shakes = 0;
  GlobalDragMonitor monitor(
      DragOfferReadability::gate(selection), [&](ShelfPoint, TransferOperation) { ++shakes; },
      [](ShelfPoint, TransferOperation) {}, [] {},
      GlobalDragMonitor::Services{.pointer = pointer,
                                  .frontmost = frontmost,
                                  .screens = screens,
                                  .logger = logger,
                                  .dragSelection = &selection});
  monitor.start(false);
  const DragOffer text{.hasOwner = true, .typesKnown = true, .types = {"text/plain"}};
  long long events = 0;
  int sample = 0;
  for (auto _ : state) {
    // Presses of 250 samples at 125 Hz: a drag that starts, shakes (a 60-pixel swing at 3 Hz)
    // and goes on moving after the summon.
    if (sample == 0) {
      pointer.press({700, 450});
      selection.takeOver(text);
    }
    clock += 0.008;
    const double x = 700 + 60 * std::sin(sample * 0.15);
    pointer.drag({x, 450.0 + (sample % 3)});
    ++events;
    if (++sample == 250) {
      pointer.release({x, 450});
      sample = 0;
    }
  }
  state.SetItemsProcessed(events);
  state.counters["shakes"] = double(shakes);
}
BENCHMARK(MonitorPerDragEvent);

void PointerQueryRoundTrip(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no X server (DISPLAY is not set)");
    return;
  }
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  const auto connection = X11Connection::open("");
  if (!connection) {
    state.SkipWithError("the X server does not answer");
    return;
  }
  for (auto _ : state) {
    const auto pointer = connection->reply(xcb_query_pointer_reply, xcb_query_pointer(connection->raw(), connection->root()));
    benchmark::DoNotOptimize(pointer.reply.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PointerQueryRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace trovane
