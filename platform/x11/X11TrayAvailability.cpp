/*
 * Answers each question with a fresh query on each call, keeping no result; a missing connection
 * or failed bus call counts as absence.
 */
#include "platform/x11/X11TrayAvailability.h"

#include "platform/x11/XEmbedSystemTray.h"

#include <QDBusMessage>

namespace trovane {

bool X11TrayAvailability::hasXEmbedTrayManager() {
  return connection_ && XEmbedSystemTray(*connection_).manager().has_value();
}

bool X11TrayAvailability::hasStatusNotifierWatcher() {
  if (!bus_.isConnected()) return false;
  // The bus daemon itself answers this, so asking does not start a watcher.
  QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  ask << QString::fromLatin1(statusNotifierWatcherName);
  const QDBusMessage answer = bus_.call(ask, QDBus::Block, static_cast<int>(busDeadline.count()));
  // A timeout yields an error message, which reads as no watcher.
  return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() && answer.arguments().front().toBool();
}

}  // namespace trovane
