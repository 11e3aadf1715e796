#pragma once

#include <functional>

namespace trovane {

class X11Connection;

// The mouse buttons held now as the X server knows them (bit 0 = button 1 ... bit 4 = button 5),
// never the toolkit's cached state, which goes stale once a drag ends over another client. The
// connection must outlive the function; 0 when the server does not answer.
std::function<int()> x11PressedMouseButtons(X11Connection& connection);

}  // namespace trovane
