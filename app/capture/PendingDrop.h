#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace trovane {

// One drop from another program onto one of our windows, from its XdndDrop until its source has
// been answered. The toolkit answers a drop when its handler returns and keeps one current drop,
// so a drop whose data or promised file comes later is taken from it and kept here: each has its
// own source, time stamp and target, and its own answer, sent once, after its own outcome.
// Toolkit-free; GUI thread only.
class PendingDrop {
 public:
  enum class Target { shelf, statusItem };
  enum class Outcome { pending, taken, refused };

  // What the wire said about the drop.
  struct Wire {
    // Our window that received the drop, and the source's window.
    std::uint32_t targetWindow = 0;
    std::uint32_t sourceWindow = 0;
    // The drop's time stamp: the source serves its data only for requests made with it.
    std::uint32_t time = 0;
    // The pointer at the last position message, in root coordinates.
    int rootX = 0;
    int rootY = 0;
    // The atoms of the types the source offers.
    std::vector<std::uint32_t> types;
    // Among them XdndDirectSave0: the drop promises a file.
    bool offersDirectSave = false;
    // The owner of XdndSelection at the drop, where a direct-save sender keeps its property (a
    // tray that passes the drop on may name itself as the source); 0 when unknown.
    std::uint32_t selectionOwner = 0;
    bool operator==(const Wire&) const = default;
  };

  // Sends the source its XdndFinished: accepted (a copy) when `taken`, refused otherwise.
  using Answer = std::function<void(const Wire& wire, bool taken)>;

  PendingDrop(Wire wire, Target target, Answer answer);
  PendingDrop(const PendingDrop&) = delete;
  PendingDrop& operator=(const PendingDrop&) = delete;
  // A drop nobody answered is refused: its source must not wait for ever.
  ~PendingDrop();

  const Wire& wire() const { return wire_; }
  Target target() const { return target_; }
  Outcome outcome() const { return outcome_; }
  bool isPending() const { return outcome_ == Outcome::pending; }

  // Answers the source, the first call only; later calls change nothing. Call `take` only once
  // what was dropped is on the shelf (in its model, so the next save writes it).
  void take() { answer(true); }
  void refuse() { answer(false); }

  // Hooks for work that ends later, reaching the drop only while the drop layer keeps it (it lets
  // go of an answered drop): whether it still waits for its outcome, and its answer.
  static std::function<bool()> stillPending(std::weak_ptr<PendingDrop> drop);
  static std::function<void(bool taken)> answering(std::weak_ptr<PendingDrop> drop);

  // Called once with the outcome, after the source was answered (a reading thread stops then).
  std::function<void(Outcome outcome)> onAnswered;

 private:
  void answer(bool taken);

  Wire wire_;
  Target target_;
  Answer answer_;
  Outcome outcome_ = Outcome::pending;
};

}  // namespace trovane
