// A window that starts a real XDND drag with the data it is given, as another application would.
//
//   trovane-test-drag-source [--geometry X,Y,W,H] [--text TEXT] [--url URL]... [--url-file PATH]
//                            [--html HTML] [--data MIME VALUE]... [--slow-list-after-release MS]
//
// --url-file adds the URLs of a file, one per line: a drag of more files than a command line holds.
// --slow-list-after-release answers each request for the URI list made once the left button is up
// (the receiver's read at the drop, not its looks while the drag passes) MS milliseconds late, as
// a source that gathers its list slowly.
//
// Press the left button inside the window and move: the drag starts (Qt's own XDND source) and
// ends where the button is released. Standard output gets "ready" once the window is shown and
// "finished <action>" (copy, move, link or ignore) when the drag is over; while it runs, "accepted
// <action>" each time the window under the pointer changes its answer (ignore: refused), and
// "drop finished accepted=<0|1>" each time a receiver finishes a drop (XdndFinished). It runs until
// stopped: the receiver reads the data after the drop, from a living source.

#include "tests/e2e/helpers/HelperArguments.h"
#include "tests/e2e/helpers/XcbHelper.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QThread>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

const QString uriListFormat = QStringLiteral("text/uri-list");

const char* actionName(Qt::DropAction action) {
  return action == Qt::CopyAction   ? "copy"
         : action == Qt::MoveAction ? "move"
         : action == Qt::LinkAction ? "link"
                                    : "ignore";
}

// Asked of the server, not of the toolkit, which sees no button while its drag runs.
bool leftButtonIsDown() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  bool down = false;
  if (!xcb_connection_has_error(connection)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (auto* pointer = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr)) {
      down = (pointer->mask & XCB_BUTTON_MASK_1) != 0;
      std::free(pointer);
    }
  }
  xcb_disconnect(connection);
  return down;
}

// Dragged data whose URI list is handed out late once the drag has been let go.
class SlowListMimeData : public QMimeData {
 public:
  explicit SlowListMimeData(unsigned long lateMilliseconds) : lateMilliseconds_(lateMilliseconds) {}

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (lateMilliseconds_ > 0 && mimeType == uriListFormat && !leftButtonIsDown()) QThread::msleep(lateMilliseconds_);
    return QMimeData::retrieveData(mimeType, type);
  }

 private:
  unsigned long lateMilliseconds_;
};

// Reports every XdndFinished a receiver sends (Qt's drag has returned long before).
class FinishedReport final : public QAbstractNativeEventFilter {
 public:
  explicit FinishedReport(xcb_atom_t finished) : finished_(finished) {}
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType == "xcb_generic_event_t") {
      trovane::e2e::sayIfDropFinished(static_cast<const xcb_generic_event_t*>(message), finished_);
    }
    return false;
  }

 private:
  xcb_atom_t finished_;
};

class DragSourceWindow : public QWidget {
 public:
  DragSourceWindow(QMimeData* prototype, QByteArray uriList, unsigned long slowListMilliseconds)
      : prototype_(prototype), uriList_(std::move(uriList)), slowListMilliseconds_(slowListMilliseconds) {
    setWindowTitle(QStringLiteral("trovane-test-drag-source"));
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x33, 0x66, 0x99)); }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressed_ = true;
  }

  void mouseMoveEvent(QMouseEvent*) override {
    if (!pressed_ || dragging_) return;
    dragging_ = true;
    auto* drag = new QDrag(this);
    auto* data = new SlowListMimeData(slowListMilliseconds_);
    for (const QString& format : prototype_->formats()) {
      if (format != uriListFormat || uriList_.isEmpty()) data->setData(format, prototype_->data(format));
    }
    // Asking the prototype for a URI list given as text would parse it into URLs and back.
    if (!uriList_.isEmpty()) {
      data->setData(uriListFormat, uriList_);
    } else if (prototype_->hasUrls()) {
      data->setUrls(prototype_->urls());
    }
    drag->setMimeData(data);
    connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
      trovane::e2e::say((std::string("accepted ") + actionName(action)).c_str());
    });
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    const char* name = actionName(action);
    // The receiver asks for the data after the drop: the source keeps serving it until it is
    // stopped, as a real application would.
    trovane::e2e::say((std::string("finished ") + name).c_str());
  }

  void showEvent(QShowEvent*) override {
    QTimer::singleShot(0, this, [] { trovane::e2e::say("ready"); });
  }

 private:
  QMimeData* prototype_;
  // A URI list given as text (--url-file), dragged as it is.
  QByteArray uriList_;
  unsigned long slowListMilliseconds_;
  bool pressed_ = false;
  bool dragging_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const QRect geometry = trovane::e2e::takeGeometryArgument(argc, argv, QRect(40, 40, 200, 160));
  QApplication application(argc, argv);
  QMimeData prototype;
  QList<QUrl> urls;
  QByteArray uriList;
  unsigned long slowListMilliseconds = 0;
  const QStringList arguments = QApplication::arguments();
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--text" && hasValue) {
      prototype.setText(arguments[++i]);
    } else if (argument == "--url" && hasValue) {
      urls << QUrl(arguments[++i]);
    } else if (argument == "--url-file" && hasValue) {
      QFile list(arguments[++i]);
      if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "trovane-test-drag-source: cannot read %s\n", qPrintable(arguments[i]));
        return 2;
      }
      while (!list.atEnd()) {
        const QByteArray line = list.readLine().trimmed();
        if (!line.isEmpty()) uriList.append(line).append("\r\n");
      }
    } else if (argument == "--slow-list-after-release" && hasValue) {
      slowListMilliseconds = arguments[++i].toULong();
    } else if (argument == "--html" && hasValue) {
      prototype.setHtml(arguments[++i]);
    } else if (argument == "--data" && i + 2 < arguments.size()) {
      const QString mime = arguments[++i];
      prototype.setData(mime, arguments[++i].toUtf8());
    } else {
      std::fprintf(stderr, "trovane-test-drag-source: unknown argument %s\n", qPrintable(argument));
      return 2;
    }
  }
  if (!urls.isEmpty()) prototype.setUrls(urls);
  // As a file manager that has the list at hand: handed out as it is, never parsed here.
  if (!uriList.isEmpty()) prototype.setData(uriListFormat, uriList);

  xcb_connection_t* toolkit = application.nativeInterface<QNativeInterface::QX11Application>()->connection();
  FinishedReport finishedReport(trovane::e2e::internAtom(toolkit, "XdndFinished"));
  application.installNativeEventFilter(&finishedReport);
  DragSourceWindow window(&prototype, uriList, slowListMilliseconds);
  window.setGeometry(geometry);
  window.show();
  return QApplication::exec();
}
