#pragma once

#include "platform/Environment.h"
#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QIcon>
#include <QMimeDatabase>
#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace trovane {

// Files on the desktop: opened with QDesktopServices (xdg-open with the URL as one argument, never
// a shell string), revealed through org.freedesktop.FileManager1.ShowItems on the session bus with
// the file's folder opened when no file manager answers, and described from QMimeDatabase and
// QFileIconProvider. GUI thread only; nothing here waits for the bus or the file manager.
class QtWorkspace final : public QObject, public Workspace {
 public:
  explicit QtWorkspace(const Environment& environment);
  // Uses the bus at `busAddress` for revealing; none always opens the folder.
  QtWorkspace(const Environment& environment, std::optional<std::string> busAddress);
  ~QtWorkspace() override;

  bool open(const std::string& path) override;
  bool reveal(const std::vector<std::string>& paths) override;
  std::string kindText(const std::string& path) const override;
  std::string iconName(const std::string& path) const override;
  std::string iconNameFromName(const std::string& path, bool isFolder) const override;

  // The icon the desktop shows for the file (its type's theme icon, else Qt's generic one).
  QIcon icon(const std::string& path) const;

  static constexpr int callTimeoutMilliseconds = 2000;

 private:
  void showItems(const QStringList& fileUrls, const QStringList& folders);

  QMimeDatabase mimeTypes_;
  QString connectionName_;
  std::optional<QDBusConnection> bus_;
  // Reveals asked for before the bus connection was made.
  std::vector<std::pair<QStringList, QStringList>> pendingReveals_;
  bool busPending_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace trovane
