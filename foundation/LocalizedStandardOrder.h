#pragma once

#include <memory>
#include <string_view>

struct UCollator;

namespace trovane {

// The order a file manager lists names in: digits compared as numbers ("a2" before "a10"),
// letter case ignored, accents not, by the collation rules of the current locale.
class LocalizedStandardOrder {
 public:
  LocalizedStandardOrder();
  ~LocalizedStandardOrder();
  LocalizedStandardOrder(const LocalizedStandardOrder&) = delete;
  LocalizedStandardOrder& operator=(const LocalizedStandardOrder&) = delete;

  // Negative, zero or positive as `a` sorts before, with or after `b` (both UTF-8).
  int compare(std::string_view a, std::string_view b) const;
  bool operator()(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

 private:
  struct Close {
    void operator()(UCollator* collator) const;
  };
  std::unique_ptr<UCollator, Close> collator_;
};

}  // namespace trovane
