#pragma once

#include "app/items/ShelfThemePalette.h"

class QWidget;

namespace trovane {

// Gives every button, check box and pop-up under `root` the theme's colours: faces a step off the
// surface, ink for their text (dimmed while disabled), so that they read in a dark theme as in a
// light one.
void applyOnboardingControlColors(QWidget& root, const ShelfThemePalette& palette);

}  // namespace trovane
