#pragma once

#include "platform/DesktopSettings.h"

#include <QObject>

namespace trovane {

// The desktop preferences in force for the whole process (appearance, Reduce Motion, Increase
// Contrast), handed out to every view: the settings service has one change callback, the views
// are many. Views read it when they paint and restyle on `changed`.
class DesktopPreferencesCenter final : public QObject {
  Q_OBJECT

 public:
  static DesktopPreferencesCenter& instance();
  static DesktopPreferences current() { return instance().preferences_; }
  static DesktopAppearance appearance() { return instance().preferences_.appearance; }

  // Takes the service's values now and on each change (it takes over its `onChanged`). The
  // service must outlive the views, or be unfollowed with `follow(nullptr)`.
  void follow(DesktopSettings* settings);
  // Stores new values; `changed` follows only when they differ. Tests call it directly.
  void setCurrent(const DesktopPreferences& preferences);

 signals:
  void changed();

 private:
  DesktopPreferencesCenter() = default;
  DesktopPreferences preferences_;
  DesktopSettings* followed_ = nullptr;
};

}  // namespace trovane
