#pragma once

namespace trovane {

// Whether the left mouse button is held down now, asked of the window system itself rather than
// of what the toolkit last saw.
class PointerButtons {
 public:
  virtual ~PointerButtons() = default;
  virtual bool isLeftButtonDown() const = 0;
};

}  // namespace trovane
