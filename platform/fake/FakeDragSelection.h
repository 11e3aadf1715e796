#pragma once

#include "platform/DragSelection.h"

#include <utility>

namespace trovane {

// Drag data the test takes over and describes; it counts how often it was asked.
class FakeDragSelection final : public DragSelection {
 public:
  bool watchable = true;
  int offerReads = 0;

  bool startWatching() override {
    watching_ = watchable;
    return watching_;
  }
  void stopWatching() override { watching_ = false; }
  std::int64_t changeCount() override { return changeCount_; }
  DragOffer currentOffer() override {
    ++offerReads;
    if (!watching_) return {};
    return offer_;
  }
  bool isWatching() const { return watching_; }

  // A drag takes the data over (counted only while watching, as the desktop reports it then).
  void takeOver(DragOffer offer) {
    if (watching_) ++changeCount_;
    offer_ = std::move(offer);
  }
  // The drag's owner went away.
  void ownerGone() { offer_ = {}; }

 private:
  bool watching_ = false;
  std::int64_t changeCount_ = 0;
  DragOffer offer_;
};

}  // namespace trovane
