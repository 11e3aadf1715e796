#pragma once

#include "app/capture/XdsDragSource.h"
#include "platform/Pasteboard.h"
#include "platform/x11/X11Connection.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace trovane {

// The sender of an X Direct Save drop onto one of our windows: its window (the owner of
// XdndSelection, on which the sender keeps the XdndDirectSave0 property) through our own X
// connection. The save request goes over that connection too, stamped with the drop's time, and
// its answer is awaited in a local event loop, so the program goes on meanwhile (a sender may ask
// its user for a password first). The fallback bytes come through the drop's pasteboard, which Qt
// reads with the drop's time stamp. Used only while the drop is being handled.
class X11XdsDragSource final : public XdsDragSource {
 public:
  // A sender's proposed name is a file name: anything longer than this is no name.
  static constexpr std::size_t maximumNameBytes = 4096;
  // How long the answer to the save request is awaited: as long as a promised drop is watched.
  static constexpr std::chrono::seconds answerDeadline{600};

  // None when the drop does not offer XdndDirectSave0 or nobody owns XdndSelection. `dropTime` is
  // the time stamp of the drop (XCB_CURRENT_TIME when unknown).
  static std::unique_ptr<X11XdsDragSource> forDrop(X11Connection& x11, const Pasteboard& drop, std::uint32_t dropTime);

  X11XdsDragSource(X11Connection& x11, const Pasteboard& drop, std::size_t item, xcb_window_t window,
                   std::uint32_t dropTime);
  ~X11XdsDragSource() override;
  X11XdsDragSource(const X11XdsDragSource&) = delete;
  X11XdsDragSource& operator=(const X11XdsDragSource&) = delete;

  std::optional<std::string> proposedName() override;
  bool setTarget(std::string_view url) override;
  void clearTarget() override;
  // Ends early, with no answer, when the sender's window goes away.
  std::optional<std::string> requestSave() override;
  std::optional<SharedString> fileContents() override;

 private:
  bool writeProperty(std::string_view value);

  X11Connection& x11_;
  const Pasteboard& drop_;
  std::size_t item_;
  xcb_window_t window_;
  std::uint32_t dropTime_;
  // Ours, on our connection: where the sender puts its answer.
  xcb_window_t requestor_ = XCB_WINDOW_NONE;
};

}  // namespace trovane
