#include "app/items/ShelfQuickLookPresenter.h"

#include "app/items/BoundedFileCheck.h"
#include "core/model/LocalizedText.h"
#include "platform/FileSystem.h"
#include "platform/PreviewPanel.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtPreviewPanel.h"

#include <QApplication>
#include <QPointer>


namespace trovane {

ShelfQuickLookPresenter::ShelfQuickLookPresenter(const FileSystem& fileSystem, PanelSource panel)
    : fileSystem_(fileSystem), panel_(std::move(panel)), context_(std::make_unique<QObject>()) {}

ShelfQuickLookPresenter::~ShelfQuickLookPresenter() = default;

ShelfQuickLookPresenter& ShelfQuickLookPresenter::shared() {
  static ShelfQuickLookPresenter presenter(PosixFileSystem::shared(), []() -> PreviewPanel* {
    // One window for the whole session, kept once made; none without a widget application.
    static QPointer<QtPreviewPanel> panel;
    if (!panel && qobject_cast<QApplication*>(QCoreApplication::instance())) panel = makePanel().release();
    return panel.data();
  });
  return presenter;
}

std::unique_ptr<QtPreviewPanel> ShelfQuickLookPresenter::makePanel() {
  auto panel = std::make_unique<QtPreviewPanel>();
  panel->setButtonNames(QString::fromStdString(L("이전 항목")), QString::fromStdString(L("다음 항목")));
  // Read on the kept readers, like every other look at the shelf's files: nothing starts a thread.
  panel->readInBackground = BoundedFileCheck::readInBackground;
  return panel;
}

void ShelfQuickLookPresenter::present(const std::vector<Url>& urls) {
  std::vector<Url> local;
  for (const Url& url : urls) {
    if (url.isLocalFileUrl()) local.push_back(url);
  }
  const std::uint64_t generation = ++generation_;
  ++pending_;
  const FileSystem* fileSystem = &fileSystem_;
  QPointer<QObject> context(context_.get());
  const auto look = [this, context, fileSystem, generation, local = std::move(local)] {
    std::vector<Url> existing;
    for (const Url& url : local) {
      if (fileSystem->fileExists(url.path())) existing.push_back(url);
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    // The guard is looked at on the GUI thread only, where the presenter (and its context) go.
    QMetaObject::invokeMethod(
        application,
        [this, context, generation, existing = std::move(existing)]() mutable {
          if (context) show(generation, std::move(existing));
        },
        Qt::QueuedConnection);
  };
  // A folder that never answers holds a reader thread, never the GUI thread; refused (every
  // reader held, or no thread to look on), nothing is shown.
  if (!BoundedFileCheck::readInBackground(look)) --pending_;
}

void ShelfQuickLookPresenter::show(std::uint64_t generation, std::vector<Url> existing) {
  --pending_;
  // A later presentation has been asked for: it alone reaches the panel.
  if (generation != generation_ || existing.empty()) return;
  PreviewPanel* panel = panel_ ? panel_() : nullptr;
  if (!panel) return;
  std::vector<std::string> paths;
  paths.reserve(existing.size());
  for (const Url& url : existing) paths.push_back(url.path());
  urls_ = std::move(existing);
  panel->setItems(std::move(paths));
  if (panel->isVisible()) {
    panel->reloadItems();
  } else {
    panel->show();
  }
}

}  // namespace trovane
