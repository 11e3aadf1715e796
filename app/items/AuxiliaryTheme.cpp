#include "app/items/AuxiliaryTheme.h"

namespace trovane {

AuxiliaryTheme& AuxiliaryTheme::instance() {
  static AuxiliaryTheme* theme = new AuxiliaryTheme();  // lives as long as the process
  return *theme;
}

}  // namespace trovane
