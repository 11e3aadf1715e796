// The guide's demonstration on Qt's offscreen platform: one frame inside a scene (the motion
// pass only), one scene change (a new demo shelf with its entries and clips), and drawing the
// whole picture once. Figures only.

#include "app/onboarding/demo/FeatureDemonstrationView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>

using namespace trovane;

namespace {

struct Demo {
  explicit Demo(int step) {
    view.resize(548, 780);
    view.reduceMotionEnabled = [] { return true; };
    view.showStep(step);
  }
  FeatureDemonstrationView view;
};

void BM_FrameInsideAScene(benchmark::State& state) {
  Demo demo(0);
  double time = 1.25;
  for (auto _ : state) {
    // The shake's swing: the pointer and the dragged file move, the scene stays.
    time = time >= 2.5 ? 1.25 : time + 1.0 / 60;
    demo.view.setTime(time);
  }
}
BENCHMARK(BM_FrameInsideAScene)->Unit(benchmark::kMicrosecond);

void BM_SceneChange(benchmark::State& state) {
  Demo demo(2);
  double time = 0;
  for (auto _ : state) {
    time = time >= 7.2 ? 0 : time + 2.4;
    demo.view.setTime(time);
    // Replaced shelves are deleted from the event loop.
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_SceneChange)->Unit(benchmark::kMicrosecond);

void BM_DrawTheWholePicture(benchmark::State& state) {
  Demo demo(3);
  QImage image(demo.view.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // A new scene each time, so the shelf's picture is drawn again too.
    demo.view.advance();
    demo.view.render(&image);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_DrawTheWholePicture)->Unit(benchmark::kMicrosecond);

}  // namespace
