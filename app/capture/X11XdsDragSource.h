#pragma once

#include "app/capture/PendingDrop.h"
#include "app/capture/X11XdsExchangeHub.h"
#include "app/capture/XdsDragSource.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace trovane {

// The sender of a pending X Direct Save drop, reached through the exchange hub's connection. The
// property calls ask the X server, never the sender, and may come from any thread; the save
// request is made on the hub's thread and answered there once the sender replies. The property
// and the save request go to the drop's source window, stamped with the drop's time; so does the
// fallback data, which is read on a connection of its own and blocks while the sender sends it.
class X11XdsDragSource final : public XdsDragSource {
 public:
  // A sender's proposed name is a file name: anything longer than this is no name.
  static constexpr std::size_t maximumNameBytes = 4096;
  // How long the answer to the save request is awaited: as long as a promised drop is watched.
  static constexpr std::chrono::seconds answerDeadline{600};

  // On the hub's thread. None when no X server answered the hub. The fallback data is read with
  // `silence` as the bound on a source that stops sending, within `byteBudget`.
  static std::shared_ptr<X11XdsDragSource> open(X11XdsExchangeHub& hub, const PendingDrop::Wire& wire,
                                                std::chrono::milliseconds silence, std::size_t byteBudget);
  X11XdsDragSource(const X11XdsDragSource&) = delete;
  X11XdsDragSource& operator=(const X11XdsDragSource&) = delete;

  std::optional<std::string> proposedName() override;
  bool setTarget(std::string_view url) override;
  void clearTarget() override;
  // Ends early, with no answer, when the sender's window goes away or the hub's deadline passes.
  void requestSave(Answered answered) override;
  std::optional<SharedString> fileContents() override;

 private:
  X11XdsDragSource(X11XdsExchangeHub& hub, const PendingDrop::Wire& wire, std::chrono::milliseconds silence,
                   std::size_t byteBudget);
  bool writeProperty(std::string_view value);

  X11XdsExchangeHub& hub_;
  std::shared_ptr<X11XdsExchangeHub::Connection> connection_;
  xcb_window_t window_;
  xcb_timestamp_t dropTime_;
  std::chrono::milliseconds silence_;
  std::size_t byteBudget_;
};

}  // namespace trovane
