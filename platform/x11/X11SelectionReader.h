#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstddef>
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
  // False when the selection has no owner.
  bool begin(std::size_t byteBudget);
  // The owner's targets, by name; none when it did not answer (see failure()).
  std::optional<std::vector<std::string>> targets();
  // The value of one target; none when the owner refused, did not answer in time, or the value
  // would overrun what is left of the budget (see failure()).
  std::optional<std::string> read(std::string_view target);
  // Whether another owner (or the same owner anew) took the selection since `begin`.
  bool ownerChanged();

  // The last thing that went wrong in this read; none after a success.
  Failure failure() const { return failure_; }
  // Set from any thread to abandon the current read at its next wait.
  std::atomic<bool> cancelled{false};

 private:
  X11SelectionReader(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t selection, xcb_atom_t property,
                     xcb_atom_t incr, std::uint8_t xfixesFirstEvent, std::chrono::milliseconds requestDeadline);
  xcb_atom_t atom(std::string_view name);
  std::string atomName(xcb_atom_t atom);
  // Asks the owner to convert the selection to `target` and waits for its answer.
  bool convert(xcb_atom_t target);
  // Waits for the next event for which `wanted` holds, handling owner changes on the way.
  template <typename Wanted>
  xcb_generic_event_t* waitFor(Wanted wanted);
  std::optional<std::string> readIncrementally(std::size_t announcedSize);
  // Takes every event already here, counting owner changes.
  void drainEvents();
  bool charge(std::size_t bytes);

  xcb_connection_t* connection_;
  xcb_window_t window_;
  xcb_atom_t selection_;
  xcb_atom_t property_;
  xcb_atom_t incr_;
  std::uint8_t xfixesFirstEvent_;
  std::chrono::milliseconds requestDeadline_;
  std::size_t budgetLeft_ = 0;
  std::uint64_t ownerChanges_ = 0;
  std::uint64_t ownerChangesAtBegin_ = 0;
  xcb_window_t ownerAtBegin_ = XCB_NONE;
  Failure failure_ = Failure::none;
};

}  // namespace trovane
