#pragma once

#include "foundation/Url.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace trovane {

class FileSystem;
class PreviewPanel;
class QtPreviewPanel;

// Shows files of the shelf in the session's one preview panel: the files that still exist, in the
// order given, opening the panel or, when it is open already, replacing its items in place. A
// list in which nothing exists changes nothing. Which files exist is looked at on a thread of its
// own, so a folder that never answers holds no window; the panel follows a queued call, and only
// for the latest presentation. Main thread only.
class ShelfQuickLookPresenter {
 public:
  // The shared preview panel, made when first asked for; none when the platform has none.
  using PanelSource = std::function<PreviewPanel*()>;

  // The file system must outlive the program's event loop.
  ShelfQuickLookPresenter(const FileSystem& fileSystem, PanelSource panel);
  ~ShelfQuickLookPresenter();

  // The process's presenter, on the real file system and the preview window; it lives as long as
  // the process, like the panel it feeds.
  static ShelfQuickLookPresenter& shared();
  // The session's preview window, its buttons named for a screen reader.
  static std::unique_ptr<QtPreviewPanel> makePanel();

  void present(const std::vector<Url>& urls);

  // The files the panel previews now (those of the last presentation that reached it).
  const std::vector<Url>& urls() const { return urls_; }
  // Presentations whose files are still being looked at.
  int pendingCount() const { return pending_; }

 private:
  void show(std::uint64_t generation, std::vector<Url> existing);

  const FileSystem& fileSystem_;
  PanelSource panel_;
  std::vector<Url> urls_;
  std::uint64_t generation_ = 0;
  int pending_ = 0;
  // Answers from the looking threads are posted here: none arrives once the presenter is gone.
  std::unique_ptr<QObject> context_;
};

}  // namespace trovane
