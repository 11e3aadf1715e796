#pragma once

#include "app/capture/PendingDrop.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace trovane {

class X11Connection;

// Takes the drops of other programs onto our drop windows away from the toolkit. The toolkit
// answers a drop (XdndFinished) as its drop handler returns and keeps one current drop, which a
// second drag overwrites; a drop whose data must cross first, or whose promised file comes later,
// cannot be answered that way. So XdndDrop for a window `resolve` knows becomes a PendingDrop,
// handed to `take`, and the toolkit sees an XdndLeave in its place: its drag state and the widget's
// hover end as for a drag that left. Drags this program starts itself never pass through here
// (the toolkit delivers them to its own windows directly).
//
// The shelf only ever references what is dropped, so every answer it gives names a copy: a
// source told "move" may delete what it moved. A position for one of these windows reaches the
// toolkit asking for a copy whatever action the source proposed (the toolkit answers with one of
// the actions the source offers, the proposed one among them), and a drop is finished as a copy.
// GUI thread only.
class XdndDropLayer final : public QAbstractNativeEventFilter {
 public:
  struct Atoms {
    xcb_atom_t enter = XCB_ATOM_NONE;
    xcb_atom_t position = XCB_ATOM_NONE;
    xcb_atom_t drop = XCB_ATOM_NONE;
    xcb_atom_t leave = XCB_ATOM_NONE;
    xcb_atom_t directSave = XCB_ATOM_NONE;
    xcb_atom_t actionCopy = XCB_ATOM_NONE;
  };
  // Which target a window of ours is; none leaves its drops to the toolkit.
  using Resolve = std::function<std::optional<PendingDrop::Target>(std::uint32_t window)>;
  // The full type list of a source that offers more than three (its XdndTypeList).
  using ReadTypeList = std::function<std::vector<std::uint32_t>(std::uint32_t sourceWindow)>;
  // The owner of XdndSelection now (a server round trip); none in tests that need none.
  std::function<std::uint32_t()> readSelectionOwner;

  // A position message sent again to one of our windows, as if from its source.
  struct Position {
    std::uint32_t window = 0;
    std::uint32_t source = 0;
    int rootX = 0;
    int rootY = 0;
    // XCB_CURRENT_TIME: the toolkit keeps the time the drag's last position gave it.
    std::uint32_t time = 0;
    std::uint32_t action = 0;
    bool operator==(const Position&) const = default;
  };
  // Sends it through the server, so the toolkit reads it as one from the source; none in tests.
  std::function<void(const Position&)> resendPosition;
  // Where the pointer is on the root now (a server round trip); none keeps the drag's last.
  std::function<std::optional<std::pair<int, int>>()> readPointer;
  using Take = std::function<void(const std::shared_ptr<PendingDrop>& drop)>;

  XdndDropLayer(Atoms atoms, Resolve resolve, ReadTypeList readTypeList, PendingDrop::Answer answer, Take take);
  // Every drop still pending is refused: its source is not left waiting.
  ~XdndDropLayer() override;
  XdndDropLayer(const XdndDropLayer&) = delete;
  XdndDropLayer& operator=(const XdndDropLayer&) = delete;

  // The layer on the toolkit's connection, answering through `x11`; installed on the application
  // until it goes.
  static std::unique_ptr<XdndDropLayer> install(X11Connection& x11, Resolve resolve, Take take);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  // One client message; true when it was a drop now pending here (the message then reads as the
  // source's XdndLeave).
  bool handle(xcb_client_message_event_t& message);
  // Whether the toolkit is not to see the message just handled. A tray may pass a drag on to the
  // icon under its own name a moment after the drag reached it, when the window laid over the
  // icon may already hold the same drag. The toolkit keeps one drag target: the second session
  // would take the drag from the window over the icon, and its drop would be refused. So while one
  // window of the icon holds a drag, another source's drag on another window of the icon is hidden
  // from the toolkit (enter, positions and leave); it is the same drag passed on.
  bool hidesLastMessage() const { return hidesLastMessage_; }
  // Whether the window is the icon inside a tray, which the tray passes drags on to (the window
  // laid over it is not); none passes nothing on.
  std::function<bool(std::uint32_t window)> isIconInTray;

  // The toolkit merges every XdndPosition waiting in its queue into the one it handles, whatever
  // window and source each is for. A drag that passes straight from one of our windows onto
  // another, or leaves a window and comes back, or is passed on to our icon by a tray under the
  // tray's own name, can so lose the new window's first position: that window never answers, and a
  // source waits for the answer before it sends another position, so the drag stalls there. So
  // after every enter, once the toolkit has handled what it held (`nativeEventFilter` queues this
  // check), a window that has still heard no position from its drag is sent one, at the pointer.
  // A position that merely came late is then heard twice, which a source takes as two answers to
  // one move.
  void resendLostFirstPositions();

  // Answers refused every drop not yet answered (quitting: nothing more will land).
  void refuseAllPending();
  std::size_t pendingCount() const;

 private:
  struct Session {
    std::uint32_t source = 0;
    std::vector<std::uint32_t> types;
    bool moreThanThree = false;
    int rootX = 0;
    int rootY = 0;
    // A position was heard, or sent again in place of one lost.
    bool positioned = false;
    // The same drag passed on to another window of the icon: hidden from the toolkit.
    bool passedOn = false;
  };
  void prune();
  // A window of ours that stands for the tray icon (the icon itself, or the window over it).
  bool isIcon(std::uint32_t window) const;

  Atoms atoms_;
  Resolve resolve_;
  ReadTypeList readTypeList_;
  PendingDrop::Answer answer_;
  Take take_;
  // The drag now over each of our windows, as its enter and position messages told.
  std::map<std::uint32_t, Session> sessions_;
  std::vector<std::shared_ptr<PendingDrop>> pending_;
  // Where the last position heard on any of our windows put the pointer, and the action it asked.
  int lastRootX_ = 0;
  int lastRootY_ = 0;
  std::uint32_t lastAction_ = 0;
  bool firstPositionCheckDue_ = false;
  bool hidesLastMessage_ = false;
  // Owns the queued checks, which go with the layer.
  QObject checks_;
  bool installed_ = false;
};

}  // namespace trovane
