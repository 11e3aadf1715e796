#pragma once

#include "foundation/ShelfRect.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace trovane {

// An on-screen window as the destination probe sees it. The frame and the point classified
// against it must be in the same coordinates.
struct ProbeWindow {
  std::string ownerName;
  ShelfRect frame;

  bool operator==(const ProbeWindow&) const = default;
};

// What lay under the pointer when a drag-out ended with nothing accepting it.
struct DropDestination {
  struct Application {
    std::string name;
    bool operator==(const Application&) const = default;
  };
  struct Finder {
    bool operator==(const Finder&) const = default;
  };
  struct None {
    bool operator==(const None&) const = default;
  };

  std::variant<Application, Finder, None> value = None{};

  static DropDestination application(std::string name) { return {Application{std::move(name)}}; }
  static DropDestination finder() { return {Finder{}}; }
  static DropDestination none() { return {None{}}; }

  bool operator==(const DropDestination&) const = default;
};

// The owner of the file manager's windows, as the window list reports it.
inline constexpr std::string_view fileManagerOwnerName = "Finder";

struct DropDestinationClassifier {
  // The first window, front to back, whose frame holds the point (edges included) decides;
  // windows without an owner name and those of `ownerToIgnore` are passed over.
  DropDestination classify(ShelfPoint point, const std::vector<ProbeWindow>& windows,
                           std::string_view ownerToIgnore) const;

  bool operator==(const DropDestinationClassifier&) const = default;
};

}  // namespace trovane
