#pragma once

#include "platform/Environment.h"

namespace trovane {

// The environment of this process (getenv).
class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> value(std::string_view name) const override;
  static const ProcessEnvironment& shared();
};

}  // namespace trovane
