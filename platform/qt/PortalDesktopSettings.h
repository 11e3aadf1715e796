#pragma once

#include "platform/DesktopSettings.h"
#include "platform/Environment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QDBusPendingCallWatcher;

namespace trovane {

// Desktop preferences from the xdg-desktop-portal Settings interface on the session bus:
//   dark appearance    org.freedesktop.appearance color-scheme = 1 (prefer dark)
//   reduce motion      org.gnome.desktop.interface enable-animations = false, or
//                      org.freedesktop.appearance reduced-motion = 1
//   increase contrast  org.gnome.desktop.a11y.interface high-contrast = true, or
//                      org.freedesktop.appearance contrast = 1
// read once with one asynchronous ReadAll and followed through SettingChanged from the process
// that answered it (the name's owner is taken from that answer, so nothing looks it up in a
// blocking call, and no other client can fake a change). Nothing waits:
// without a bus, or until the portal answers, the values are the defaults. For tests and QA runs
// the environment fixes any of them: TROVANE_APPEARANCE = "dark" or "light",
// TROVANE_REDUCE_MOTION and TROVANE_INCREASE_CONTRAST = "1" or "0".
class PortalDesktopSettings final : public QObject, public DesktopSettings {
  Q_OBJECT

 public:
  // What the portal reported; absent keys were not reported.
  struct PortalValues {
    std::optional<std::uint32_t> colorScheme = std::nullopt;
    std::optional<std::uint32_t> contrast = std::nullopt;
    std::optional<std::uint32_t> reducedMotion = std::nullopt;
    std::optional<bool> enableAnimations = std::nullopt;
    std::optional<bool> highContrast = std::nullopt;
  };
  struct Overrides {
    std::optional<DesktopAppearance> appearance;
    std::optional<bool> reduceMotion;
    std::optional<bool> increaseContrast;
  };

  static Overrides overrides(const Environment& environment);
  static DesktopPreferences resolve(const PortalValues& values, const Overrides& overrides);

  // Reads the portal on the session bus (when the environment names one).
  explicit PortalDesktopSettings(const Environment& environment);
  // Reads the portal on the bus at `busAddress`; none reads nothing.
  PortalDesktopSettings(const Environment& environment, std::optional<std::string> busAddress);
  ~PortalDesktopSettings() override;

  DesktopPreferences current() const override { return current_; }
  // Whether the portal has answered the first read (successfully or with an error).
  bool hasAnswered() const { return answered_; }

  static constexpr int callTimeoutMilliseconds = 2000;

 private slots:
  void settingChanged(const QDBusMessage& signal);

 private:
  void busReady(QDBusConnection bus);
  void readAllFinished(QDBusPendingCallWatcher* watcher);
  // Takes one reported value; true when it is one of ours.
  bool take(const QString& group, const QString& key, const QVariant& value);
  void update();

  Overrides overrides_;
  PortalValues values_;
  DesktopPreferences current_;
  bool answered_ = false;
  // The unique bus name of the portal that answered the first read.
  QString portalOwner_;
  QString connectionName_;
  std::optional<QDBusConnection> bus_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace trovane
