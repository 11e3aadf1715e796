// A window that starts a real X Direct Save drag (XDND with the XdndDirectSave0 type), as an
// image editor or an archive manager would, and plays the sender's part of the exchange.
//
//   trovane-test-xds-source [--frame X,Y,W,H] --file-name NAME [--reply S|F|E] [--bytes TEXT]
//                           [--no-octet-stream]
//
// (Not --geometry or --name: Qt takes those for itself.)
//
// Press the left button inside the window and move: the drag starts (Qt's own XDND source) with
// NAME in the XdndDirectSave0 property of the source window. When the receiver asks for
// XdndDirectSave0 it answers the --reply letter (default S); for S it first writes TEXT into the
// file that the receiver's URL names, never over an existing file. TEXT is also the drag's
// application/octet-stream unless --no-octet-stream. Standard output gets "ready" once the window
// is painted, "accepted copy" (or "accepted ignore") each time the window under the pointer
// changes its answer, "saved <path>" when it wrote a file, "finished <action>" when the drop is sent, then
// "property <value>" with the property's value and again each time the receiver changes it
// (for 10 s). It runs until stopped.

#include "tests/e2e/helpers/HelperArguments.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The helper's own connection, for the property on Qt's drag source window.
class Property {
 public:
  Property() : connection_(xcb_connect(nullptr, nullptr)) {
    directSave_ = intern("XdndDirectSave0");
    textPlain_ = intern("text/plain");
    selection_ = intern("XdndSelection");
  }
  ~Property() { xcb_disconnect(connection_); }

  // The window that owns XdndSelection: Qt's drag source window while a drag runs.
  xcb_window_t sourceWindow() {
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr), &std::free);
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
  }

  void set(xcb_window_t window, const std::string& value) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, directSave_, textPlain_, 8,
                        static_cast<std::uint32_t>(value.size()), value.data());
    xcb_flush(connection_);
  }

  std::string get(xcb_window_t window) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, directSave_, XCB_ATOM_ANY, 0, 4096), nullptr),
        &std::free);
    if (!reply) return "<none>";
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
  }

 private:
  xcb_atom_t intern(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  xcb_connection_t* connection_;
  xcb_atom_t directSave_ = XCB_ATOM_NONE;
  xcb_atom_t textPlain_ = XCB_ATOM_NONE;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
};

struct Script {
  std::string name;
  char reply = 'S';
  QByteArray bytes = "promised file";
  bool octetStream = true;
};

// The drag's data: the save request is answered when the receiver asks for it.
class DirectSaveData : public QMimeData {
 public:
  DirectSaveData(const Script& script, Property& property) : script_(script), property_(property) {}
  xcb_window_t window = XCB_WINDOW_NONE;

  QStringList formats() const override {
    QStringList list{QStringLiteral("XdndDirectSave0")};
    if (script_.octetStream) list << QStringLiteral("application/octet-stream");
    return list;
  }
  bool hasFormat(const QString& format) const override { return formats().contains(format); }

 protected:
  QVariant retrieveData(const QString& format, QMetaType) const override {
    if (format == QLatin1String("application/octet-stream") && script_.octetStream) return script_.bytes;
    if (format != QLatin1String("XdndDirectSave0")) return {};
    if (script_.reply == 'S') {
      const QUrl target(QString::fromStdString(property_.get(window)));
      const QString path = target.toLocalFile();
      const int file = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (file < 0) return QByteArray("E");
      const bool written = ::write(file, script_.bytes.constData(), static_cast<std::size_t>(script_.bytes.size())) == script_.bytes.size();
      ::close(file);
      if (!written) return QByteArray("E");
      trovane::e2e::say(("saved " + path.toStdString()).c_str());
    }
    return QByteArray(1, script_.reply);
  }

 private:
  const Script& script_;
  Property& property_;
};

class SourceWindow : public QWidget {
 public:
  explicit SourceWindow(const Script& script) : script_(script) { setWindowTitle(QStringLiteral("trovane-test-xds-source")); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor(0x99, 0x66, 0x33));
    // Painted means mapped and exposed: presses reach it from now on.
    if (!ready_) trovane::e2e::say("ready");
    ready_ = true;
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressed_ = true;
  }
  void mouseMoveEvent(QMouseEvent*) override {
    if (!pressed_ || dragging_) return;
    dragging_ = true;
    auto* drag = new QDrag(this);
    auto* data = new DirectSaveData(script_, property_);
    drag->setMimeData(data);
    // Qt owns XdndSelection once the drag runs: name the file on that window, as senders do.
    QTimer::singleShot(0, this, [this, data] {
      data->window = property_.sourceWindow();
      property_.set(data->window, script_.name);
    });
    connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
      trovane::e2e::say(action == Qt::CopyAction ? "accepted copy" : "accepted ignore");
    });
    const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    trovane::e2e::say(action == Qt::CopyAction ? "finished copy" : "finished ignore");
    // Qt's drag returns once the drop is sent; the receiver answers later. Report each value the
    // property takes for a while.
    const xcb_window_t window = data->window;
    auto* watch = new QTimer(this);
    QObject::connect(watch, &QTimer::timeout, this, [this, window, watch, looks = 0]() mutable {
      const std::string value = property_.get(window);
      if (looks == 0 || value != lastProperty_) trovane::e2e::say(("property " + value).c_str());
      lastProperty_ = value;
      if (++looks >= 500) watch->stop();
    });
    watch->start(20);
  }

 private:
  const Script& script_;
  Property property_;
  std::string lastProperty_;
  bool ready_ = false;
  bool pressed_ = false;
  bool dragging_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Script script;
  QRect geometry(40, 40, 200, 160);
  const QStringList arguments = QApplication::arguments();
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--frame" && hasValue) {
      geometry = trovane::e2e::geometryArgument(arguments[++i], geometry);
    } else if (argument == "--file-name" && hasValue) {
      script.name = arguments[++i].toStdString();
    } else if (argument == "--reply" && hasValue) {
      const QByteArray letter = arguments[++i].toLatin1();
      script.reply = letter.isEmpty() ? 'S' : letter[0];
    } else if (argument == "--bytes" && hasValue) {
      script.bytes = arguments[++i].toUtf8();
    } else if (argument == "--no-octet-stream") {
      script.octetStream = false;
    } else {
      std::fprintf(stderr, "trovane-test-xds-source: unknown argument %s\n", qPrintable(argument));
      return 2;
    }
  }
  SourceWindow window(script);
  window.setGeometry(geometry);
  window.show();
  return QApplication::exec();
}
