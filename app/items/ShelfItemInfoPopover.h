#pragma once

#include "app/items/ShelfItemServices.h"
#include "core/policy/presentation/ShelfItemInfoPresentation.h"
#include "foundation/Url.h"

#include <QWidget>

class QGridLayout;

namespace trovane {

class AuxiliarySurfaceView;

// The small window beside a shelf tile with the name, kind, size, dates and folder of the
// entry's first file, on the themed auxiliary surface. It closes on any click outside it (the
// popup grabs the pointer, so clicks in other programs count) and is deleted when closed.
class ShelfItemInfoPopover : public QWidget {
 public:
  explicit ShelfItemInfoPopover(const ShelfItemInfoPresentation& presentation, QWidget* parent = nullptr);

  // What is shown for a file: its attributes read now; those that cannot be read are left out.
  // Dates and sizes in the user's locale when it speaks the interface language, else in the
  // interface language's locale ("ko_KR" or "en_US"). Never fails.
  static ShelfItemInfoPresentation presentation(const Url& file, const ShelfItemServices& services);
  // A byte count as a file size in that locale: "512 bytes", "1.2 MB" (powers of 1000).
  static std::string formattedSize(std::uint64_t bytes);

  const ShelfItemInfoPresentation& shownPresentation() const { return presentation_; }
  // Shows it with its left edge at the right edge of `anchor` (its top aligned), kept on the
  // anchor's screen.
  void showBeside(const QWidget& anchor);

 private:
  ShelfItemInfoPresentation presentation_;
  AuxiliarySurfaceView* surface_;
};

}  // namespace trovane
