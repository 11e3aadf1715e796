/*
 * Builds the printed text once, at construction, and forces the number to 0 for cases that carry
 * none.
 */
#include "app/shell/TrovaneLaunchConfigurationError.h"

namespace trovane {

TrovaneLaunchConfigurationError::TrovaneLaunchConfigurationError(Case kind, std::int32_t errorNumber)
    : kind_(kind), errorNumber_(kind == Case::couldNotCreatePrivateQAStateRoot ? errorNumber : 0) {
  printed_ = rawValueString(kind_);
  if (kind_ == Case::couldNotCreatePrivateQAStateRoot) printed_ += "(" + std::to_string(errorNumber_) + ")";
}

}  // namespace trovane
