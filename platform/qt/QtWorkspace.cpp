/*
 * Opens files, shows them in a file manager, and looks up their kinds and icons. Reveals go over
 * the session bus when there is a connection, and fall back to opening the containing folders.
 * While the connection is still being made, they queue in pendingReveals_ and the connect callback
 * replays them in order.
 */
#include "platform/qt/QtWorkspace.h"

#include "platform/qt/SessionBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QUrl>

namespace trovane {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The path as given when it is absolute, else empty. Worked out from the text alone: the caller
// has looked at the file off the GUI thread, and a look here could hang on a folder that stopped
// answering.
QString absolutePath(const std::string& path) {
  if (path.empty() || path.front() != '/') return {};
  // Tidies by text alone: "/a/b/../c/" becomes "/a/c", so the last slash later separates folder
  // from name.
  return QDir::cleanPath(fromUtf8(path));
}

bool openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace

QtWorkspace::QtWorkspace(const Environment& environment) : QtWorkspace(environment, SessionBus::address(environment)) {}

// Without an address busPending_ stays false and bus_ empty, so each reveal opens folders straight
// away.
QtWorkspace::QtWorkspace(const Environment&, std::optional<std::string> busAddress) {
  if (!busAddress) return;
  connectionName_ = SessionBus::uniqueConnectionName("workspace");
  // Set before connect, so that a callback run at once would not have its false overwritten.
  busPending_ = true;
  SessionBus::connect(*busAddress, connectionName_, alive_, [this](std::optional<QDBusConnection> bus) {
    busPending_ = false;
    bus_ = bus;
    // The queue is emptied into a local and replayed even when no bus came, in which case
    // showItems opens the folders.
    auto pending = std::move(pendingReveals_);
    pendingReveals_.clear();
    for (const auto& [fileUrls, folders] : pending) showItems(fileUrls, folders);
  });
}

QtWorkspace::~QtWorkspace() {
  // Reveals still queued at this point are dropped with the object.
  alive_.reset();
  if (bus_) {
    bus_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
  }
}

bool QtWorkspace::open(const std::string& path) {
  const QString absolute = absolutePath(path);
  if (absolute.isEmpty()) return false;
  return openUrl(QUrl::fromLocalFile(absolute));
}

// Relative and empty paths are skipped; false means none was left. True means the request was
// taken up or queued, not that a window appeared.
bool QtWorkspace::reveal(const std::vector<std::string>& paths) {
  QStringList fileUrls;
  QStringList folders;
  for (const std::string& path : paths) {
    const QString absolute = absolutePath(path);
    if (absolute.isEmpty()) continue;
    fileUrls.append(QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded));
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    // For "/a/b.txt" the folder is "/a". For "/b.txt" the slash is at 0 and the text before it is
    // empty, so the root is named outright. Files sharing a folder add it once.
    const QString folder = slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
    if (!folders.contains(folder)) folders.append(folder);
  }
  if (fileUrls.isEmpty()) return false;
  if (busPending_) {
    pendingReveals_.emplace_back(fileUrls, folders);
  } else {
    showItems(fileUrls, folders);
  }
  return true;
}

void QtWorkspace::showItems(const QStringList& fileUrls, const QStringList& folders) {
  // Copies the list, because the watcher may run this long after showItems has returned.
  const auto openFolders = [folders] {
    for (const QString& folder : folders) openUrl(QUrl::fromLocalFile(folder));
  };
  if (!bus_) {
    openFolders();
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                     QStringLiteral("/org/freedesktop/FileManager1"),
                                                     QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << fileUrls << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, callTimeoutMilliseconds), this);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [openFolders](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    // No file manager on the bus (or it failed): at least open the folders.
    if (finished->isError()) openFolders();
  });
}

// The default lookup may read the file's content as well as its name, unlike iconNameFromName.
std::string QtWorkspace::kindText(const std::string& path) const {
  return mimeTypes_.mimeTypeForFile(fromUtf8(path)).comment().toStdString();
}

std::string QtWorkspace::iconName(const std::string& path) const {
  return mimeTypes_.mimeTypeForFile(fromUtf8(path)).iconName().toStdString();
}

// Decides by extension without opening the file. A name cannot tell a folder, so the caller has to
// say.
std::string QtWorkspace::iconNameFromName(const std::string& path, bool isFolder) const {
  const QMimeType type = isFolder ? mimeTypes_.mimeTypeForName(QStringLiteral("inode/directory"))
                                  : mimeTypes_.mimeTypeForFile(fromUtf8(path), QMimeDatabase::MatchExtension);
  return type.iconName().toStdString();
}

QIcon QtWorkspace::icon(const std::string& path) const {
  const auto type = mimeTypes_.mimeTypeForFile(fromUtf8(path));
  // The theme is asked for the exact icon and then the generic one, before the provider looks at
  // the file itself.
  QIcon themed = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
  if (!themed.isNull()) return themed;
  return QFileIconProvider().icon(QFileInfo(fromUtf8(path)));
}

}  // namespace trovane
