#pragma once

#include "foundation/Url.h"

#include <functional>
#include <vector>

namespace trovane {

class FileSystem;
class PreviewPanel;

// Shows files of the shelf in the session's one preview panel: the files that still exist, in the
// order given, opening the panel or, when it is open already, replacing its items in place. A
// list in which nothing exists changes nothing. Main thread only.
class ShelfQuickLookPresenter {
 public:
  // The shared preview panel, made when first asked for; none when the platform has none.
  using PanelSource = std::function<PreviewPanel*()>;

  ShelfQuickLookPresenter(const FileSystem& fileSystem, PanelSource panel);

  // The process's presenter, on the real file system and the preview window; it lives as long as
  // the process, like the panel it feeds.
  static ShelfQuickLookPresenter& shared();

  void present(const std::vector<Url>& urls);

  // The files the panel previews now (those of the last presentation that reached it).
  const std::vector<Url>& urls() const { return urls_; }

 private:
  const FileSystem& fileSystem_;
  PanelSource panel_;
  std::vector<Url> urls_;
};

}  // namespace trovane
