#pragma once

#include <string>

namespace trovane {

// How far shake summoning works in this run, with the feature guide's card texts for it.
// Used like an enumeration: `ShakeReadiness::ready`, `switch (readiness)`.
class ShakeReadiness {
 public:
  enum Case { notAllowed, needsRelaunch, ready, succeeded };

  constexpr ShakeReadiness(Case value) : value_(value) {}
  // The first that applies: no permission, detector not running, a shake summoned the shelf,
  // otherwise ready.
  ShakeReadiness(bool permissionGranted, bool detectorRunning, bool shakeSummonedShelf);

  constexpr operator Case() const { return value_; }

  bool needsPermissionWalkthrough() const { return value_ == notAllowed; }
  bool isWorking() const { return value_ == ready || value_ == succeeded; }
  std::string title() const;
  std::string detail() const;

 private:
  Case value_;
};

}  // namespace trovane
