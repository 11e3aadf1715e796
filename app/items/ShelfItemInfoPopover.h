#pragma once

#include "app/items/ShelfItemServices.h"
#include "core/model/FileIdentity.h"
#include "core/policy/presentation/ShelfItemInfoPresentation.h"
#include "foundation/Url.h"

#include <QWidget>

#include <optional>

class QGridLayout;

namespace trovane {

class AuxiliarySurfaceView;
class FileSystem;
class Workspace;

// The small window beside a shelf tile with the name, kind, size, dates and folder of the
// entry's first file, on the themed auxiliary surface. It closes on any click outside it (the
// popup grabs the pointer, so clicks in other programs count) and is deleted when closed.
class ShelfItemInfoPopover : public QWidget {
 public:
  explicit ShelfItemInfoPopover(const ShelfItemInfoPresentation& presentation, QWidget* parent = nullptr);

  // What is shown for a file: its attributes read now; those that cannot be read are left out.
  // Dates and sizes in the user's locale when it speaks the interface language, else in the
  // interface language's locale ("ko_KR" or "en_US"). Never fails. Reads the file: never on the
  // GUI thread (readInBackground).
  static ShelfItemInfoPresentation presentation(const Url& file, const ShelfItemServices& services);
  // What is shown before that read has answered: the name and folder, and the size and dates its
  // entry's capture found (no kind, which needs the file). Touches no file.
  static ShelfItemInfoPresentation capturedPresentation(const Url& file, const std::optional<FileIdentity>& captured);
  // A byte count as a file size in that locale: "512 bytes", "1.2 MB" (powers of 1000).
  static std::string formattedSize(std::uint64_t bytes);

  const ShelfItemInfoPresentation& shownPresentation() const { return presentation_; }
  // Shows these rows in place of the ones shown.
  void showPresentation(const ShelfItemInfoPresentation& presentation);
  // Reads the file's presentation on a thread of its own and shows it when it arrives (a queued
  // call; nothing when the popover has gone). The services' workspace and file system must
  // outlive the program's event loop.
  void readInBackground(const Url& file, const ShelfItemServices& services);
  // Reads begun and not yet answered, over all popovers.
  static int backgroundReadCount();
  // Shows it with its left edge at the right edge of `anchor` (its top aligned), kept on the
  // anchor's screen.
  void showBeside(const QWidget& anchor);

 private:
  static ShelfItemInfoPresentation presentation(const Url& file, const Workspace& workspace, const FileSystem& fileSystem);
  void fillRows();

  ShelfItemInfoPresentation presentation_;
  AuxiliarySurfaceView* surface_;
};

}  // namespace trovane
