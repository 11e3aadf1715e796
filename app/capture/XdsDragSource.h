#pragma once

#include "foundation/SharedString.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// The sender's side of an X Direct Save drop, as the receiver talks to it after the drop.
class XdsDragSource {
 public:
  // The reply's bytes ("S", "F" or "E"); none when the sender gave none.
  using Answered = std::function<void(std::optional<std::string> reply)>;

  virtual ~XdsDragSource() = default;

  // The file name the sender proposes (its XdndDirectSave0 property, as UTF-8); none when it has
  // none.
  virtual std::optional<std::string> proposedName() = 0;
  // Writes where the file goes (a file URL) into that property; false when the sender is gone.
  virtual bool setTarget(std::string_view url) = 0;
  // Empties the property, so the sender records no location for a file that did not land.
  virtual void clearTarget() = 0;
  // Asks the sender to save the file at the target; `answered` hears its reply once, maybe before
  // this returns, maybe later on another thread: nothing waits for the sender here.
  virtual void requestSave(Answered answered) = 0;
  // The file's bytes from the fallback type application/octet-stream; none when it is not offered
  // or the sender gave nothing.
  virtual std::optional<SharedString> fileContents() = 0;
};

}  // namespace trovane
