#pragma once

#include "app/capture/XdsDragSource.h"
#include "platform/Pasteboard.h"
#include "platform/x11/X11Connection.h"

#include <memory>

namespace trovane {

// The sender of an X Direct Save drop onto one of our windows: its window (the owner of
// XdndSelection, on which the sender keeps the XdndDirectSave0 property) through our own X
// connection, and its data through the drop's pasteboard, which Qt reads with the drop's time
// stamp as the sender requires. Used only while the drop is being handled.
class X11XdsDragSource final : public XdsDragSource {
 public:
  // A sender's proposed name is a file name: anything longer than this is no name.
  static constexpr std::size_t maximumNameBytes = 4096;

  // None when the drop does not offer XdndDirectSave0 or nobody owns XdndSelection.
  static std::unique_ptr<X11XdsDragSource> forDrop(X11Connection& x11, const Pasteboard& drop);

  X11XdsDragSource(X11Connection& x11, const Pasteboard& drop, std::size_t item, xcb_window_t window);

  std::optional<std::string> proposedName() override;
  bool setTarget(std::string_view url) override;
  void clearTarget() override;
  std::optional<std::string> requestSave() override;
  std::optional<SharedString> fileContents() override;

 private:
  bool writeProperty(std::string_view value);

  X11Connection& x11_;
  const Pasteboard& drop_;
  std::size_t item_;
  xcb_window_t window_;
};

}  // namespace trovane
