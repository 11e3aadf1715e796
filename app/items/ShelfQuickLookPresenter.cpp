#include "app/items/ShelfQuickLookPresenter.h"

#include "platform/FileSystem.h"
#include "platform/PreviewPanel.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtPreviewPanel.h"

#include <QApplication>
#include <QPointer>

namespace trovane {

ShelfQuickLookPresenter::ShelfQuickLookPresenter(const FileSystem& fileSystem, PanelSource panel)
    : fileSystem_(fileSystem), panel_(std::move(panel)) {}

ShelfQuickLookPresenter& ShelfQuickLookPresenter::shared() {
  static ShelfQuickLookPresenter presenter(PosixFileSystem::shared(), []() -> PreviewPanel* {
    // One window for the whole session, kept once made; none without a widget application.
    static QPointer<QtPreviewPanel> panel;
    if (!panel && qobject_cast<QApplication*>(QCoreApplication::instance())) panel = new QtPreviewPanel;
    return panel.data();
  });
  return presenter;
}

void ShelfQuickLookPresenter::present(const std::vector<Url>& urls) {
  std::vector<Url> existing;
  std::vector<std::string> paths;
  for (const Url& url : urls) {
    if (!url.isLocalFileUrl()) continue;
    std::string path = url.path();
    if (!fileSystem_.fileExists(path)) continue;
    existing.push_back(url);
    paths.push_back(std::move(path));
  }
  if (existing.empty()) return;
  PreviewPanel* panel = panel_ ? panel_() : nullptr;
  if (!panel) return;
  urls_ = std::move(existing);
  panel->setItems(std::move(paths));
  if (panel->isVisible()) {
    panel->reloadItems();
  } else {
    panel->show();
  }
}

}  // namespace trovane
