#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trovane {

// The one preview window of the desktop session: it previews one file at a time from a list the
// program gives it, and the user steps through the list or closes it. The panel keeps the list it
// was given; it does not look at the files until it shows them. Main thread only.
class PreviewPanel {
 public:
  virtual ~PreviewPanel() = default;

  virtual bool isVisible() const = 0;
  // The list the panel previews from its next reload or showing; what it shows stays until then.
  virtual void setItems(std::vector<std::string> paths) = 0;
  // Shows the list now, from its first item, in place: an open panel is neither closed nor
  // reopened, a hidden one stays hidden.
  virtual void reloadItems() = 0;
  // Shows the list from its first item, opens the panel and brings it to the front with the
  // keyboard focus.
  virtual void show() = 0;
  // The path previewed now; none while the panel is hidden or its list is empty.
  virtual std::optional<std::string> currentItem() const = 0;
};

}  // namespace trovane
