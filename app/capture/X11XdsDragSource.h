#pragma once

#include "app/capture/PendingDrop.h"
#include "app/capture/XdsDragSource.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace trovane {

// The sender of a pending X Direct Save drop, reached on a connection of its own and used on one
// thread that is not the GUI thread: every call blocks while the sender answers (a sender may ask
// its user for a password before it answers the save request). The property and the save request
// go to the drop's source window, stamped with the drop's time; so does the fallback data.
class X11XdsDragSource final : public XdsDragSource {
 public:
  // A sender's proposed name is a file name: anything longer than this is no name.
  static constexpr std::size_t maximumNameBytes = 4096;
  // How long the answer to the save request is awaited: as long as a promised drop is watched.
  static constexpr std::chrono::seconds answerDeadline{600};

  // None when no X server answers. `display` empty: DISPLAY. The fallback data is read with
  // `silence` as the bound on a source that stops sending, within `byteBudget`.
  static std::unique_ptr<X11XdsDragSource> open(const std::string& display, const PendingDrop::Wire& wire,
                                                std::chrono::milliseconds silence, std::size_t byteBudget);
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
  X11XdsDragSource(xcb_connection_t* connection, std::string display, const PendingDrop::Wire& wire,
                   std::chrono::milliseconds silence, std::size_t byteBudget);
  xcb_atom_t atom(std::string_view name);
  bool writeProperty(std::string_view value);

  xcb_connection_t* connection_;
  std::string display_;
  xcb_window_t window_;
  xcb_timestamp_t dropTime_;
  std::chrono::milliseconds silence_;
  std::size_t byteBudget_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  // Ours: where the sender puts its answer.
  xcb_window_t requestor_ = XCB_WINDOW_NONE;
};

}  // namespace trovane
