// Runs the program's real drag monitor and hot-key monitor on the X server and prints what they
// report, one line each, on standard output:
//
//   trovane-test-global-input-monitor [--record] [--hot-key STORED] [--self-drag X,Y,W,H]
//                                     [--report-drags] [--timestamps] [--hold-gui-thread MIN-MAX]
//
//   monitor <status line>              once started (the start result's text)
//   hot-key registered | hot-key failed <failure text>
//   shake <x> <y> <operation>          a shake summoned (shelf coordinates, bottom-left origin),
//                                      with --timestamps followed by " at <steady clock ns>"
//   changed <x> <y>                    movement of a summoned drag
//   ended                              the summoned drag was released
//   dragged <x> <y>                    every left-button drag event the watcher delivers, in root
//                                      pixels (with --report-drags)
//   up                                 the left button went up (with --report-drags), said before
//                                      the monitor handles it: every earlier report is out by then
//   hot-key pressed
//
// --record forces the fallback watcher. --hot-key registers a stored hot key ("f6",
// "v1:0:8", ...). --self-drag shows a window that starts a drag of its own when pressed and
// moved (titled "trovane-test-self-drag"), marked as the program's own drag-out while it runs, as
// the shelf's drag-out is. --hold-gui-thread keeps the GUI thread away from its event loop for
// MIN to MAX milliseconds at a time (a different length each time), with one turn of the loop in
// between, as a program busy with a large drop would.

#include "app/capture/DragOfferReadability.h"
#include "app/capture/GlobalInputServices.h"
#include "platform/posix/LogRedactor.h"
#include "platform/posix/StreamLogger.h"
#include "platform/qt/QtScreenSpace.h"
#include "tests/e2e/helpers/HelperArguments.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

using trovane::e2e::say;

bool timestamps = false;

void sayPoint(const char* what, trovane::ShelfPoint point, const char* suffix = "") {
  if (timestamps) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%s %.0f %.0f%s at %lld\n", what, point.x, point.y, suffix,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
    return;
  }
  std::printf("%s %.0f %.0f%s\n", what, point.x, point.y, suffix);
  std::fflush(stdout);
}

const char* operationName(trovane::TransferOperation operation) {
  switch (operation) {
    case trovane::TransferOperation::auto_: return " auto";
    case trovane::TransferOperation::copy: return " copy";
    case trovane::TransferOperation::move: return " move";
  }
  return "";
}

// The real pointer source, printing each drag event it delivers when asked to.
class ReportingPointerSource final : public trovane::GlobalPointerSource {
 public:
  ReportingPointerSource(trovane::GlobalPointerSource& source, bool report) : source_(source), report_(report) {}
  bool hasAccess() override { return source_.hasAccess(); }
  bool startPreferred(Handler handler) override { return source_.startPreferred(wrap(std::move(handler))); }
  bool startFallback(Handler handler) override { return source_.startFallback(wrap(std::move(handler))); }
  void stop() override { source_.stop(); }
  bool isRunning() const override { return source_.isRunning(); }

 private:
  Handler wrap(Handler handler) {
    return [this, handler = std::move(handler)](const trovane::GlobalPointerEvent& event) {
      if (report_ && event.kind == trovane::GlobalPointerEvent::Kind::leftMouseDragged) {
        std::printf("dragged %.0f %.0f\n", event.location.x, event.location.y);
        std::fflush(stdout);
      }
      if (report_ && event.kind == trovane::GlobalPointerEvent::Kind::leftMouseUp) say("up");
      handler(event);
    };
  }
  trovane::GlobalPointerSource& source_;
  bool report_;
};

// A window whose drag counts as the program's own drag-out.
class SelfDragWindow : public QWidget {
 public:
  SelfDragWindow() { setWindowTitle(QStringLiteral("trovane-test-self-drag")); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x99, 0x66, 0x33)); }
  void mousePressEvent(QMouseEvent* event) override { pressed_ = event->button() == Qt::LeftButton; }
  void mouseMoveEvent(QMouseEvent*) override {
    if (!pressed_ || dragging_) return;
    dragging_ = true;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(QStringLiteral("from the shelf"));
    drag->setMimeData(data);
    trovane::GlobalDragMonitor::isSelfDragActive = true;
    drag->exec(Qt::CopyAction);
    trovane::GlobalDragMonitor::isSelfDragActive = false;
    dragging_ = false;
    pressed_ = false;
    say("self-drag finished");
  }
  void showEvent(QShowEvent*) override {
    QTimer::singleShot(0, this, [] { say("self-drag ready"); });
  }

 private:
  bool pressed_ = false;
  bool dragging_ = false;
};

// Holds the GUI thread for a random length in [shortest, longest] milliseconds at every turn of
// its event loop.
void holdGuiThread(QObject* context, int shortest, int longest) {
  auto* timer = new QTimer(context);
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, context,
                   [lengths = std::uniform_int_distribution<int>(shortest, longest),
                    random = std::minstd_rand(std::random_device{}())]() mutable {
                     std::this_thread::sleep_for(std::chrono::milliseconds(lengths(random)));
                   });
  timer->start();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  trovane::GlobalInputServices::Options options;
  std::optional<std::string> hotKey;
  std::optional<QRect> selfDrag;
  bool reportDrags = false;
  std::optional<std::pair<int, int>> hold;
  const QStringList arguments = QApplication::arguments();
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--record") {
      options.forcePointerFallback = true;
    } else if (argument == "--hot-key" && hasValue) {
      hotKey = arguments[++i].toStdString();
    } else if (argument == "--self-drag" && hasValue) {
      selfDrag = trovane::e2e::geometryArgument(arguments[++i], QRect(40, 40, 200, 160));
    } else if (argument == "--timestamps") {
      timestamps = true;
    } else if (argument == "--report-drags") {
      reportDrags = true;
    } else if (argument == "--hold-gui-thread" && hasValue) {
      const QStringList lengths = arguments[++i].split('-');
      if (lengths.size() == 2) hold = std::pair{lengths[0].toInt(), lengths[1].toInt()};
    } else {
      std::fprintf(stderr, "trovane-test-global-input-monitor: unknown argument %s\n", qPrintable(argument));
      return 2;
    }
  }

  trovane::StreamLogger logger("trovane-test", STDERR_FILENO, trovane::LogRedactor::withRandomKey());
  const auto services = trovane::GlobalInputServices::open(options);
  if (!services) {
    say("monitor no X server");
    return 1;
  }
  trovane::QtScreenSpace screens;
  ReportingPointerSource pointer(services->pointer(), reportDrags);
  auto monitor = std::make_unique<trovane::GlobalDragMonitor>(
      trovane::DragOfferReadability::gate(services->dragSelection()),
      [](trovane::ShelfPoint point, trovane::TransferOperation operation) {
        sayPoint("shake", point, operationName(operation));
      },
      [](trovane::ShelfPoint point, trovane::TransferOperation) { sayPoint("changed", point); },
      [] { say("ended"); },
      trovane::GlobalDragMonitor::Services{.pointer = pointer,
                                           .frontmost = services->frontmost(),
                                           .screens = screens,
                                           .logger = logger,
                                           .dragSelection = &services->dragSelection()});
  auto hotKeys = services->makeHotkeyMonitor(logger);
  hotKeys->onHotkeyPressed = [] { say("hot-key pressed"); };

  const auto result = monitor->start(false);
  say(("monitor " + result.userMessage()).c_str());
  if (hotKey) {
    const auto key = trovane::ShelfSummonHotKey::fromStoredValue(*hotKey);
    if (hotKeys->start(key)) {
      say("hot-key registered");
    } else {
      say(("hot-key failed " + key.registrationFailureMessage().value_or("")).c_str());
    }
  }
  std::unique_ptr<SelfDragWindow> window;
  if (selfDrag) {
    window = std::make_unique<SelfDragWindow>();
    window->setGeometry(*selfDrag);
    window->show();
  }
  if (hold) holdGuiThread(&application, hold->first, hold->second);
  const int status = QApplication::exec();
  monitor->stop();
  hotKeys->stop();
  return status;
}
