// A window that takes any drop and records what it received, as another application would.
//
//   trovane-test-drop-target --record FILE [--geometry X,Y,W,H] [--refuse]
//
// Each drop replaces FILE (written whole, then renamed into place) with JSON:
//   {"action": "copy", "x": 10, "y": 20, "formats": {"text/plain": "<base64 of the bytes>", ...}}
// x and y are the drop position inside the window. With --refuse every drag is turned away and
// nothing is recorded. Standard output gets "ready" once the window is shown, "entered" when a
// drag enters, "over X Y" for each position inside the window the drag reports and "dropped"
// after each recorded drop.

#include "tests/e2e/helpers/HelperArguments.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

namespace {

using trovane::e2e::say;

class DropTargetWindow : public QWidget {
 public:
  DropTargetWindow(QString recordFile, bool refuse) : recordFile_(std::move(recordFile)), refuse_(refuse) {
    setWindowTitle(QStringLiteral("trovane-test-drop-target"));
    setAcceptDrops(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x99, 0x66, 0x33)); }

  void showEvent(QShowEvent*) override {
    QTimer::singleShot(0, this, [] { say("ready"); });
  }

  void dragEnterEvent(QDragEnterEvent* event) override {
    say("entered");
    if (refuse_) {
      event->ignore();
      return;
    }
    event->acceptProposedAction();
  }

  void dragMoveEvent(QDragMoveEvent* event) override {
    const QPoint at = event->position().toPoint();
    say(("over " + std::to_string(at.x()) + " " + std::to_string(at.y())).c_str());
    if (refuse_) {
      event->ignore();
      return;
    }
    event->acceptProposedAction();
  }

  void dropEvent(QDropEvent* event) override {
    QJsonObject formats;
    for (const QString& format : event->mimeData()->formats()) {
      formats.insert(format, QString::fromLatin1(event->mimeData()->data(format).toBase64()));
    }
    const Qt::DropAction action = event->proposedAction();
    QJsonObject record{{"action", action == Qt::MoveAction   ? "move"
                                  : action == Qt::LinkAction ? "link"
                                                             : "copy"},
                       {"x", event->position().toPoint().x()},
                       {"y", event->position().toPoint().y()},
                       {"formats", formats}};
    event->acceptProposedAction();
    QSaveFile file(recordFile_);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
      if (file.commit()) say("dropped");
    }
  }

 private:
  QString recordFile_;
  bool refuse_;
};

}  // namespace

int main(int argc, char** argv) {
  const QRect geometry = trovane::e2e::takeGeometryArgument(argc, argv, QRect(600, 40, 240, 200));
  QApplication application(argc, argv);
  QString recordFile;
  bool refuse = false;
  const QStringList arguments = QApplication::arguments();
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--record" && hasValue) {
      recordFile = arguments[++i];
    } else if (argument == "--refuse") {
      refuse = true;
    } else {
      std::fprintf(stderr, "trovane-test-drop-target: unknown argument %s\n", qPrintable(argument));
      return 2;
    }
  }
  if (recordFile.isEmpty()) {
    std::fprintf(stderr, "trovane-test-drop-target: --record FILE is required\n");
    return 2;
  }
  DropTargetWindow window(recordFile, refuse);
  window.setGeometry(geometry);
  window.show();
  return QApplication::exec();
}
