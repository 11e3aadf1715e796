#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trovane {

// The rows of a shelf item's information popover; the values arrive already formatted.
struct ShelfItemInfoPresentation {
  struct Row {
    std::string label;
    std::string value;

    bool operator==(const Row&) const = default;
  };

  std::string name;
  std::optional<std::string> kind;
  std::optional<std::string> size;
  std::optional<std::string> created;
  std::optional<std::string> modified;
  std::optional<std::string> location;

  static std::string nameLabel();
  static std::string kindLabel();
  static std::string sizeLabel();
  static std::string createdLabel();
  static std::string modifiedLabel();
  static std::string whereLabel();

  // The name first (even when empty), then kind, size, created, modified and location, each
  // only when present and not empty.
  std::vector<Row> rows() const;

  bool operator==(const ShelfItemInfoPresentation&) const = default;
};

}  // namespace trovane
