/*
 * Keeps one resolved set of preferences up to date from two sources, fixed overrides and reported
 * values. The constructor resolves a first result before any bus exists, so current() has an
 * answer at once. When a connection arrives, busReady subscribes and sends the first read;
 * readAllFinished and settingChanged then both pass values through take into values_. From there
 * update resolves again and reports a difference through onChanged.
 */
#include "platform/qt/PortalDesktopSettings.h"

#include "platform/qt/SessionBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

namespace trovane {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString accessibilityGroup = QStringLiteral("org.gnome.desktop.a11y.interface");

// Text other than exactly "1" or "0", such as "true", gives no override, and so does an unset
// variable; the reported values then decide.
std::optional<bool> switchValue(const std::optional<std::string>& text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

// Unwraps variants inside variants (the deprecated Read wraps its value twice).
QVariant plain(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
  return value;
}

// toUInt would turn a bool into 0 or 1, so a bool is refused by its type even though the
// conversion succeeds.
std::optional<std::uint32_t> number(const QVariant& value) {
  bool ok = false;
  const auto result = value.toUInt(&ok);
  if (!ok || value.metaType() == QMetaType::fromType<bool>()) return std::nullopt;
  return result;
}

// Checks the type first, because toBool would also accept numbers and text. A value of another
// type counts as not reported.
std::optional<bool> boolean(const QVariant& value) {
  if (value.metaType() != QMetaType::fromType<bool>()) return std::nullopt;
  return value.toBool();
}

}  // namespace

PortalDesktopSettings::Overrides PortalDesktopSettings::overrides(const Environment& environment) {
  Overrides overrides;
  const auto appearance = environment.value("TROVANE_APPEARANCE");
  if (appearance == "dark") overrides.appearance = DesktopAppearance::dark;
  if (appearance == "light") overrides.appearance = DesktopAppearance::light;
  overrides.reduceMotion = switchValue(environment.value("TROVANE_REDUCE_MOTION"));
  overrides.increaseContrast = switchValue(environment.value("TROVANE_INCREASE_CONTRAST"));
  return overrides;
}

DesktopPreferences PortalDesktopSettings::resolve(const PortalValues& values, const Overrides& overrides) {
  DesktopPreferences preferences;
  // An empty optional never equals 1, so a missing color-scheme gives light, as 0 or 2 does. An
  // override wins over either outcome.
  preferences.appearance = overrides.appearance.value_or(values.colorScheme == 1u ? DesktopAppearance::dark : DesktopAppearance::light);
  // A missing enable-animations is not equal to false, so it does not reduce motion. With
  // reducedMotion 0 and enableAnimations false the result is true: either source is enough.
  preferences.reduceMotion = overrides.reduceMotion.value_or(values.reducedMotion == 1u || values.enableAnimations == false);
  preferences.increaseContrast = overrides.increaseContrast.value_or(values.contrast == 1u || values.highContrast == true);
  return preferences;
}

PortalDesktopSettings::PortalDesktopSettings(const Environment& environment)
    : PortalDesktopSettings(environment, SessionBus::address(environment)) {}

// current_ is resolved from overrides_ and the still empty values_, so both must stay declared
// before it in the class. Without a bus address this first result stands and hasAnswered() stays
// false.
PortalDesktopSettings::PortalDesktopSettings(const Environment& environment, std::optional<std::string> busAddress)
    : overrides_(overrides(environment)), current_(resolve(values_, overrides_)) {
  if (!busAddress) return;
  connectionName_ = SessionBus::uniqueConnectionName("desktop-settings");
  SessionBus::connect(*busAddress, connectionName_, alive_, [this](std::optional<QDBusConnection> bus) {
    if (bus) busReady(*bus);
  });
}

PortalDesktopSettings::~PortalDesktopSettings() {
  alive_.reset();
  if (bus_) {
    bus_->disconnect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(settingChanged(QDBusMessage)));
    // The handle is dropped before disconnectFromBus, as Qt keeps a named connection open while a
    // QDBusConnection still refers to it.
    bus_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
  }
}

void PortalDesktopSettings::busReady(QDBusConnection bus) {
  bus_ = bus;
  // Listen before the first read, so that no change falls between the two; changes count once
  // the read has named the portal's owner.
  bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
              SLOT(settingChanged(QDBusMessage)));
  QDBusMessage readAll = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("ReadAll"));
  readAll << QStringList{appearanceGroup, interfaceGroup, accessibilityGroup};
  // The watcher is a child of this object, so destroying the settings during the call destroys it
  // too. The timeout turns a silent portal into an error reply.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(readAll, callTimeoutMilliseconds), this);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalDesktopSettings::readAllFinished);
}

void PortalDesktopSettings::readAllFinished(QDBusPendingCallWatcher* watcher) {
  // Deleted later rather than here, since this slot runs inside the watcher's own signal.
  watcher->deleteLater();
  // Set ahead of the checks, so that an error or timeout counts as an answer too. After one,
  // portalOwner_ stays empty and settingChanged drops what arrives.
  answered_ = true;
  const QDBusMessage reply = watcher->reply();
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
  portalOwner_ = reply.service();
  QMap<QString, QVariantMap> groups;
  reply.arguments().constFirst().value<QDBusArgument>() >> groups;
  for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
    for (auto entry = group.value().cbegin(); entry != group.value().cend(); ++entry) {
      // The result of take is not needed here: update runs once after the loops, so a reply with
      // several new values calls onChanged at most once.
      take(group.key(), entry.key(), plain(entry.value()));
    }
  }
  update();
}

void PortalDesktopSettings::settingChanged(const QDBusMessage& signal) {
  // The subscription names no sender, so signals from other clients arrive here as well and are
  // filtered by their unique name.
  if (portalOwner_.isEmpty() || signal.service() != portalOwner_) return;
  const QList<QVariant> arguments = signal.arguments();
  if (arguments.size() != 3) return;
  if (take(arguments[0].toString(), arguments[1].toString(), plain(arguments[2]))) update();
}

// A known key whose value has the wrong type empties its field and still returns true. A
// color-scheme sent as a bool therefore resets the appearance to light, unless an override is set.
bool PortalDesktopSettings::take(const QString& group, const QString& key, const QVariant& value) {
  if (group == appearanceGroup && key == QLatin1String("color-scheme")) {
    values_.colorScheme = number(value);
  } else if (group == appearanceGroup && key == QLatin1String("contrast")) {
    values_.contrast = number(value);
  } else if (group == appearanceGroup && key == QLatin1String("reduced-motion")) {
    values_.reducedMotion = number(value);
  } else if (group == interfaceGroup && key == QLatin1String("enable-animations")) {
    values_.enableAnimations = boolean(value);
  } else if (group == accessibilityGroup && key == QLatin1String("high-contrast")) {
    values_.highContrast = boolean(value);
  } else {
    return false;
  }
  return true;
}

void PortalDesktopSettings::update() {
  const DesktopPreferences next = resolve(values_, overrides_);
  // Compares resolved results, not raw values: if contrast becomes 1 while highContrast is already
  // true, nothing is reported.
  if (next == current_) return;
  // Stored before the callback, so that a listener calling current() sees the new preferences.
  current_ = next;
  if (onChanged) onChanged(current_);
}

}  // namespace trovane
