#pragma once

#include "platform/x11/XcbPointer.h"

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// Reads one X selection (CLIPBOARD) as a requestor of its own: a private xcb connection and an
// invisible window, used from one thread (not the GUI thread's). Every request waits at most
// `requestDeadline` for the owner (for an INCR transfer: for each next chunk), so an owner that
// never answers costs one deadline. Values are read within a byte budget that is enforced from
// the size the owner announces and again as the bytes arrive; nothing past it is kept.
//
// A read belongs to the content the selection held when `begin` ran: XFixes reports every new
// owner on the private connection, and `ownerChanged` tells whether one came since.
//
// An owner may answer a request long after the reader gave up on it, even after it lost the
// selection; such an answer must never pass for the next owner's. So every request names a
// property no unfinished request uses (one whose request was abandoned is never asked for again),
// and every read asks with a server time of its own: an answer counts only when it names the
// property asked for, or, for a refusal (which names none), carries the time asked with.
class X11SelectionReader {
 public:
  enum class Failure { none, noOwner, timedOut, refused, overBudget, cancelled, connectionBroken };

  // Connects to `display` (DISPLAY when empty); none when no X server or no XFixes answers.
  static std::unique_ptr<X11SelectionReader> open(const std::string& display, std::string_view selection,
                                                  std::chrono::milliseconds requestDeadline);
  ~X11SelectionReader();
  X11SelectionReader(const X11SelectionReader&) = delete;
  X11SelectionReader& operator=(const X11SelectionReader&) = delete;

  // Starts reading the current content with `byteBudget` bytes for all its values together.
  // False when the selection has no owner. Requests carry `requestTime` when given (a drop's
  // source serves only requests made at the drop's time), else a fresh server time.
  bool begin(std::size_t byteBudget, std::optional<xcb_timestamp_t> requestTime = std::nullopt);
  // The owner's targets, by name; none when it did not answer (see failure()).
  std::optional<std::vector<std::string>> targets();
  // The value of one target; none when the owner refused, did not answer in time, or the value
  // would overrun what is left of the budget (see failure()).
  std::optional<std::string> read(std::string_view target);
  // The same value handed to `piece` as it arrives (an INCR transfer chunk by chunk), so that a
  // long value is never held whole here. True when all of it came. False when the owner refused,
  // went silent or the budget ran out (see failure()): the pieces handed over are what came before,
  // and at the budget they end with the bytes that still fitted.
  using Piece = std::function<void(std::string_view piece)>;
  bool read(std::string_view target, const Piece& piece);
  // Whether another owner (or the same owner anew) took the selection since `begin`.
  bool ownerChanged();
  // How many bytes the owner's answers took since `begin`, refused ones included.
  std::size_t bytesReceived() const { return bytesReceived_; }
  // The type the owner gave the last value read ("STRING", "UTF8_STRING", "COMPOUND_TEXT"...).
  const std::string& valueType() const { return valueType_; }

  // The last thing that went wrong in this read; none after a success.
  Failure failure() const { return failure_; }
  // Set from any thread to abandon the current read at its next wait.
  std::atomic<bool> cancelled{false};

 private:
  X11SelectionReader(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t selection, xcb_atom_t incr,
                     xcb_atom_t timeProperty, std::uint8_t xfixesFirstEvent, std::chrono::milliseconds requestDeadline);
  xcb_atom_t atom(std::string_view name);
  std::string atomName(xcb_atom_t atom);
  // A server time later than any earlier read's; none when the server did not answer.
  std::optional<xcb_timestamp_t> freshServerTime();
  // Takes a property for the next request, empty of anything an earlier answer left.
  void takeProperty();
  // Ends the current request: a property whose owner is done with it is used again; one that an
  // owner may still write (an abandoned request or INCR transfer) never is.
  void releaseProperty(bool ownerIsDone);
  // Asks the owner to convert the selection to `target` and waits for its answer.
  bool convert(xcb_atom_t target);
  bool readValue(const Piece& piece);
  // Waits for the next event for which `wanted` holds, handling owner changes on the way.
  template <typename Wanted>
  XcbPointer<xcb_generic_event_t> waitFor(Wanted wanted);
  bool readIncrementally(std::size_t announcedSize, const Piece& piece);
  // Takes every event already here, counting owner changes; with `queuedOnly`, only those xcb
  // has already read (everything the server sent before the last reply waited for).
  void drainEvents(bool queuedOnly = false);
  bool charge(std::size_t bytes);

  xcb_connection_t* connection_;
  xcb_window_t window_;
  xcb_atom_t selection_;
  xcb_atom_t incr_;
  xcb_atom_t timeProperty_;
  // The property of the request under way, and those free for the next.
  xcb_atom_t property_ = XCB_ATOM_NONE;
  std::vector<xcb_atom_t> freeProperties_;
  std::size_t propertiesMade_ = 0;
  xcb_timestamp_t requestTime_ = XCB_CURRENT_TIME;
  bool transferUnfinished_ = false;
  std::string valueType_;
  std::uint8_t xfixesFirstEvent_;
  std::chrono::milliseconds requestDeadline_;
  std::size_t budgetLeft_ = 0;
  std::size_t bytesReceived_ = 0;
  std::uint64_t ownerChanges_ = 0;
  std::uint64_t ownerChangesAtBegin_ = 0;
  xcb_window_t ownerAtBegin_ = XCB_NONE;
  Failure failure_ = Failure::none;
};

}  // namespace trovane
