// A window that starts a real X Direct Save drag (XDND with the XdndDirectSave0 type), as an
// image editor or an archive manager would, and plays the sender's part of the exchange.
//
//   trovane-test-xds-source [--frame X,Y,W,H] --file-name NAME [--reply S|F|E] [--bytes TEXT]
//                           [--no-octet-stream] [--write-after MS] [--writes PATH]...
//                           [--answer-after MS | --answer-when PATH] [--url URL]
//
// (Not --geometry or --name: Qt takes those for itself.)
//
// Press the left button inside the window and move: the drag starts (Qt's own XDND source) with
// NAME in the XdndDirectSave0 property of the source window. When the receiver asks for
// XdndDirectSave0 it answers the --reply letter (default S); for S it first writes TEXT into the
// file that the receiver's URL names, never over an existing file. TEXT is also the drag's
// application/octet-stream unless --no-octet-stream. Standard output gets "ready" once the window
// is painted, "accepted copy" (or "accepted ignore") each time the window under the pointer
// changes its answer, "asked to save" when the request comes, "saved <path>" when it wrote a
// file, "finished <action>" when the drop is sent, then "property <value>" with the property's
// value and again each time the receiver changes it (for 10 s), and "drop finished accepted=<0|1>"
// when the receiver finishes the drop (XdndFinished). Each answer to a position (XdndStatus) is
// also said, with the window that sent it: "status from <window> accept=<0|1>".
//
// --write-after MS plays engrampa and xarchiver: they answer "S" at once and extract afterwards,
// MS later here, re-creating the folder (mode 0755, as they do) when the receiver removed it.
// --writes PATH (repeatable) writes these names, relative to the folder of the receiver's URL,
// in place of the promised one: engrampa and xarchiver promise "xds.txt" and extract the member
// under its own name, or several members, or a folder ("photos/one.jpg"). --answer-after MS
// plays file-roller asking for an archive's password: the file is written and the answer given
// MS after the request, from the event loop, the window staying responsive meanwhile;
// --answer-when PATH the same, answering once PATH exists (the moment the user typed the password,
// which a scenario chooses). --url plays
// Firefox dragging an image: the same drag also offers the image's address as text/uri-list and
// text/x-moz-url. It runs until stopped.

#include "tests/e2e/helpers/HelperArguments.h"
#include "tests/e2e/helpers/XcbHelper.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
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
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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
  xcb_atom_t directSave() const { return directSave_; }

  // Answers a save request that was held back: the reply letter in the requested property.
  void answer(const xcb_selection_request_event_t& request, char reply) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, directSave_, 8, 1,
                        &reply);
    trovane::e2e::sendSelectionNotify(connection_, request, request.property, true);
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
  // Milliseconds between the "S" reply and the file; negative: written before replying.
  int writeAfter = -1;
  // Names written in place of the promised one, relative to its folder; empty: the promised one.
  QStringList writes;
  // Milliseconds between the save request and its answer; negative: answered at once.
  int answerAfter = -1;
  // A file whose coming gives the held answer; empty: not held for one.
  QString answerWhen;
  QString url;
  bool holdsAnswer() const { return answerAfter >= 0 || !answerWhen.isEmpty(); }
};

// Writes the promised file at `path`, never over an existing one; re-creates its folder (and
// those on the way) first when missing, as archive managers do. True when written.
bool writeFile(const QString& path, const QByteArray& bytes) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QFileInfo::exists(folder)) {
    QDir().mkpath(folder);
    ::chmod(folder.toLocal8Bit().constData(), 0755);
  }
  const int file = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (file < 0) return false;
  const bool written = ::write(file, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
  ::close(file);
  if (written) trovane::e2e::say(("saved " + path.toStdString()).c_str());
  return written;
}

// Writes what the sender saves for the receiver's `path`: that file, or the --writes names beside it.
bool writePromised(const QString& path, const Script& script) {
  if (script.writes.isEmpty()) return writeFile(path, script.bytes);
  bool written = true;
  for (const QString& name : script.writes) written &= writeFile(QFileInfo(path).absolutePath() + "/" + name, script.bytes);
  return written;
}

// What the sender does when asked to save: writes (now or later) and gives its reply letter.
char save(const Script& script, const QString& path) {
  trovane::e2e::say("asked to save");
  if (script.reply != 'S') return script.reply;
  if (script.writeAfter >= 0) {
    QTimer::singleShot(script.writeAfter, [path, &script] { writePromised(path, script); });
    return 'S';
  }
  return writePromised(path, script) ? 'S' : 'E';
}
// Reports how the receiver finished the drop (Qt's drag has returned long before), and holds
// back save requests that are answered later.
class FinishedWatch final : public QAbstractNativeEventFilter {
 public:
  FinishedWatch(xcb_atom_t finished, xcb_atom_t status, const Script& script, Property& property)
      : finished_(finished), status_(status), script_(script), property_(property) {}
  // The source window, whose property names the receiver's file.
  xcb_window_t window = XCB_WINDOW_NONE;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t code = event->response_type & 0x7f;
    if (code == XCB_SELECTION_REQUEST && script_.holdsAnswer()) {
      const auto request = *static_cast<const xcb_selection_request_event_t*>(message);
      if (request.target != property_.directSave()) return false;
      const QString path = QUrl(QString::fromStdString(property_.get(window))).toLocalFile();
      trovane::e2e::say("holding the answer");
      const auto answer = [this, request, path] {
        const char reply = save(script_, path);
        property_.answer(request, reply);
        trovane::e2e::say("answered");
      };
      if (script_.answerWhen.isEmpty()) {
        QTimer::singleShot(script_.answerAfter, answer);
        return true;
      }
      auto* poll = new QTimer;
      QObject::connect(poll, &QTimer::timeout, [poll, answer, gate = script_.answerWhen] {
        if (!QFileInfo::exists(gate)) return;
        poll->stop();
        poll->deleteLater();
        answer();
      });
      poll->start(20);
      return true;
    }
    if (!trovane::e2e::sayIfDropFinished(event, finished_)) trovane::e2e::sayIfStatus(event, status_);
    return false;
  }

 private:
  xcb_atom_t finished_;
  xcb_atom_t status_;
  const Script& script_;
  Property& property_;
};

// The drag's data: the save request is answered when the receiver asks for it.
class DirectSaveData : public QMimeData {
 public:
  DirectSaveData(const Script& script, Property& property) : script_(script), property_(property) {}
  xcb_window_t window = XCB_WINDOW_NONE;

  QStringList formats() const override {
    QStringList list{QStringLiteral("XdndDirectSave0")};
    if (script_.octetStream) list << QStringLiteral("application/octet-stream");
    if (!script_.url.isEmpty()) list << QStringLiteral("text/uri-list") << QStringLiteral("text/x-moz-url");
    return list;
  }
  bool hasFormat(const QString& format) const override { return formats().contains(format); }

 protected:
  QVariant retrieveData(const QString& format, QMetaType) const override {
    if (format == QLatin1String("application/octet-stream") && script_.octetStream) return script_.bytes;
    if (format == QLatin1String("text/uri-list") && !script_.url.isEmpty()) return (script_.url + "\r\n").toUtf8();
    if (format == QLatin1String("text/x-moz-url") && !script_.url.isEmpty()) {
      // UTF-16: the address, a line break, the title.
      const QString mozUrl = script_.url + "\n" + QString::fromStdString(script_.name);
      return QByteArray(reinterpret_cast<const char*>(mozUrl.utf16()), mozUrl.size() * 2);
    }
    if (format != QLatin1String("XdndDirectSave0")) return {};
    return QByteArray(1, save(script_, QUrl(QString::fromStdString(property_.get(window))).toLocalFile()));
  }

 private:
  const Script& script_;
  Property& property_;
};

class SourceWindow : public QWidget {
 public:
  SourceWindow(const Script& script, Property& property, FinishedWatch& watch)
      : script_(script), property_(property), watch_(watch) {
    setWindowTitle(QStringLiteral("trovane-test-xds-source"));
  }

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
      watch_.window = data->window;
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
  Property& property_;
  FinishedWatch& watch_;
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
    } else if (argument == "--write-after" && hasValue) {
      script.writeAfter = arguments[++i].toInt();
    } else if (argument == "--writes" && hasValue) {
      script.writes << arguments[++i];
    } else if (argument == "--answer-after" && hasValue) {
      script.answerAfter = arguments[++i].toInt();
    } else if (argument == "--answer-when" && hasValue) {
      script.answerWhen = arguments[++i];
    } else if (argument == "--url" && hasValue) {
      script.url = arguments[++i];
    } else {
      std::fprintf(stderr, "trovane-test-xds-source: unknown argument %s\n", qPrintable(argument));
      return 2;
    }
  }
  xcb_connection_t* toolkit = application.nativeInterface<QNativeInterface::QX11Application>()->connection();
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> finished(
      xcb_intern_atom_reply(toolkit, xcb_intern_atom(toolkit, 0, 12, "XdndFinished"), nullptr), &std::free);
  Property property;
  FinishedWatch finishedWatch(finished ? finished->atom : xcb_atom_t{XCB_ATOM_NONE},
                              trovane::e2e::internAtom(toolkit, "XdndStatus"), script, property);
  application.installNativeEventFilter(&finishedWatch);
  SourceWindow window(script, property, finishedWatch);
  window.setGeometry(geometry);
  window.show();
  return QApplication::exec();
}
