#pragma once

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace trovane {

// The QA run's snapshot timer: every 0.5 s each visible view is rendered on the GUI thread and
// written as "<name>.png" into the snapshot folder. Encoding and the atomic write happen on a
// worker thread; a tick that finds the previous write still running skips it.
class QASnapshotTimer final : public QObject {
 public:
  explicit QASnapshotTimer(std::filesystem::path folder);
  // Stops the timer and waits for the write in flight.
  ~QASnapshotTimer() override;

  // `view` is asked at each tick; a null or hidden view is skipped.
  void addView(std::function<QWidget*()> view, std::string fileName);
  void start();
  void stop();

 private:
  void tick();

  struct Source {
    std::function<QWidget*()> view;
    std::string fileName;
  };

  std::filesystem::path folder_;
  std::vector<Source> sources_;
  QTimer timer_;
  QThreadPool writer_;
  std::atomic<bool> writing_ = false;
};

}  // namespace trovane
