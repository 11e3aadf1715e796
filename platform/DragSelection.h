#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trovane {

// What the drag in progress offers, read without copying any payload.
struct DragOffer {
  // Some program owns the drag's data now.
  bool hasOwner = false;
  // The owner told what it offers (its type list or its targets). A real drag whose owner
  // refuses to tell third parties has an owner but no known types.
  bool typesKnown = false;
  // The offered types as the drag names them (MIME types and X targets), when known.
  std::vector<std::string> types;

  bool operator==(const DragOffer&) const = default;
};

// The desktop's drag-and-drop data, as seen by a program that takes no part in the drag: how
// often a new drag took it over, and what the current one offers.
class DragSelection {
 public:
  virtual ~DragSelection() = default;

  // Starts counting take-overs; false when the desktop cannot tell. Nothing is watched before.
  virtual bool startWatching() = 0;
  // Stops counting and releases whatever was selected; harmless when not watching.
  virtual void stopWatching() = 0;
  // Rises by one each time a drag takes the data over while watching; never falls.
  virtual std::int64_t changeCount() = 0;
  // What the current owner offers. May wait a short bounded time for the owner's answer.
  virtual DragOffer currentOffer() = 0;
};

}  // namespace trovane
