/*
 * Holds a drop's outcome and sends its answer at the first take, refusal or destruction. Work that
 * ends later gets hooks with only a weak pointer, so it neither keeps the drop alive nor answers
 * one that has gone.
 */
#include "app/capture/PendingDrop.h"

#include <utility>

namespace trovane {

PendingDrop::PendingDrop(Wire wire, Target target, Answer answer)
    : wire_(std::move(wire)), target_(target), answer_(std::move(answer)) {}

PendingDrop::~PendingDrop() { refuse(); }

std::function<bool()> PendingDrop::stillPending(std::weak_ptr<PendingDrop> drop) {
  return [drop = std::move(drop)] {
    const auto pending = drop.lock();
    return pending && pending->isPending();
  };
}

std::function<void(bool taken)> PendingDrop::answering(std::weak_ptr<PendingDrop> drop) {
  return [drop = std::move(drop)](bool taken) {
    if (const auto pending = drop.lock()) pending->answer(taken);
  };
}

void PendingDrop::answer(bool taken) {
  if (outcome_ != Outcome::pending) return;
  // Set before the callbacks run, so one that answers again changes nothing.
  outcome_ = taken ? Outcome::taken : Outcome::refused;
  if (answer_) answer_(wire_, taken);
  if (auto answered = std::move(onAnswered)) answered(outcome_);
}

}  // namespace trovane
