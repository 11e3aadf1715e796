#pragma once

#include <functional>

class QMimeData;

namespace trovane {

// What became of a drag out of the shelf at the other program. The toolkit ends a drag as soon as
// the drop is sent and takes the last status for the answer; whether the target then asked for
// the data and finished the drop "accepted" only shows on the wire afterwards.
class DragOutDelivery {
 public:
  struct Outcome {
    // The program held the drag's data (the X server granted it the selection).
    bool heldData = true;
    // The target asked for the data.
    bool dataRequested = false;
    // The target said the drop was finished (false: it said nothing before the deadline).
    bool finished = false;
    // It finished the drop as accepted.
    bool accepted = false;

    // The carried entries went to the target: it asked for them and took the drop.
    bool delivered() const { return heldData && dataRequested && finished && accepted; }
  };

  virtual ~DragOutDelivery() = default;

  // A drag-out of `data` starts: forgets the last one, which ends now with what is known of it.
  virtual void begin(const QMimeData& data) = 0;
  // Called inside the drag once the toolkit has asked for the drag's selection: checks that the
  // program owns it (and logs when not).
  virtual void checkHeldData() = 0;
  // Calls `done` once, on the GUI thread, with the outcome of the drag that `begin` started:
  // when the target finishes the drop, or at the deadline.
  virtual void whenFinished(std::function<void(const Outcome&)> done) = 0;
};

}  // namespace trovane
