#include "app/items/DisplayOptions.h"

namespace trovane {

DisplayOptionsCenter& DisplayOptionsCenter::instance() {
  static DisplayOptionsCenter* center = new DisplayOptionsCenter();  // lives as long as the process
  return *center;
}

void DisplayOptionsCenter::setCurrent(const DisplayOptions& options) {
  if (options == options_) return;
  options_ = options;
  emit changed();
}

}  // namespace trovane
