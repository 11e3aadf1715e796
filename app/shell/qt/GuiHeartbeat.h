#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace trovane {

class Logger;

// A measuring aid, on only when the environment asks for it (TROVANE_GUI_HEARTBEAT=1): a timer
// on the GUI thread that beats every few milliseconds and logs, once a second, the longest gap
// between two beats in that second. A gap far above the beat means the GUI thread was busy or
// waiting; the benchmarks read these lines.
class GuiHeartbeat final : public QObject {
 public:
  static constexpr const char* environmentVariable = "TROVANE_GUI_HEARTBEAT";
  static constexpr std::chrono::milliseconds beat{5};
  static constexpr std::string_view logCategory = "diagnostics";

  explicit GuiHeartbeat(Logger& logger);

 private:
  void beaten();

  Logger& logger_;
  QTimer timer_;
  std::chrono::steady_clock::time_point last_;
  std::chrono::steady_clock::time_point windowStart_;
  std::chrono::steady_clock::duration longest_{};
};

}  // namespace trovane
