/*
 * Widgets may be painted only on the GUI thread, so a tick renders there and passes finished
 * images to a one-thread pool. Only writing_ is touched by both threads.
 */
#include "app/shell/qt/QASnapshotTimer.h"

#include "app/items/ViewSnapshot.h"

#include <QImage>
#include <QWidget>

#include <utility>

namespace trovane {

QASnapshotTimer::QASnapshotTimer(std::filesystem::path folder) : folder_(std::move(folder)) {
  writer_.setMaxThreadCount(1);
  timer_.setInterval(500);
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

QASnapshotTimer::~QASnapshotTimer() {
  stop();
  // The running job clears writing_ through `this`, so the members must outlive it.
  writer_.waitForDone();
}

void QASnapshotTimer::addView(std::function<QWidget*()> view, std::string fileName) {
  sources_.push_back({std::move(view), std::move(fileName)});
}

void QASnapshotTimer::start() { timer_.start(); }

void QASnapshotTimer::stop() { timer_.stop(); }

void QASnapshotTimer::tick() {
  // Dropping the tick keeps at most one batch of images in memory.
  if (writing_.load()) return;
  std::vector<std::pair<QImage, std::filesystem::path>> pictures;
  for (const auto& source : sources_) {
    QWidget* view = source.view ? source.view() : nullptr;
    if (!view || !view->isVisible()) continue;
    QImage image = ViewSnapshot::render(*view);
    if (!image.isNull()) pictures.emplace_back(std::move(image), folder_ / source.fileName);
  }
  if (pictures.empty()) return;
  // Set before the job starts: set afterwards, it could overwrite a fast worker's false and block
  // every later tick.
  writing_ = true;
  writer_.start([this, pictures = std::move(pictures)] {
    for (const auto& [image, file] : pictures) ViewSnapshot::writePng(image, file);
    writing_ = false;
  });
}

}  // namespace trovane
