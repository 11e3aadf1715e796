#pragma once

#include "core/model/TransferOperation.h"

namespace trovane {

class FeatureOnboardingPanel;
class ScreenSpace;
class ShelfWindowController;

// The guide's "Open Shelf": the shelf opens whole beside the open guide, the guide moved sideways
// when that makes room, else over the guide's picture only; where the screen has room for
// neither, the guide stays above the shelf so its own buttons stay within reach.
struct ShelfBesideGuide {
  // False, and nothing opens, while the guide is not on the screen.
  static bool open(const FeatureOnboardingPanel& guide, ShelfWindowController& shelf, const ScreenSpace& screens,
                   TransferOperation operation);
};

}  // namespace trovane
