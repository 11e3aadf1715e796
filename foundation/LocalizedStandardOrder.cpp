#include "foundation/LocalizedStandardOrder.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstdint>

namespace trovane {

void LocalizedStandardOrder::Close::operator()(UCollator* collator) const { ucol_close(collator); }

LocalizedStandardOrder::LocalizedStandardOrder() {
  UErrorCode status = U_ZERO_ERROR;
  // The C locale's rules put every capital before every small letter; the root rules do not.
  const std::string_view locale = uloc_getDefault();
  collator_.reset(ucol_open(locale.rfind("en_US_POSIX", 0) == 0 ? "" : locale.data(), &status));
  if (U_FAILURE(status) || !collator_) {
    status = U_ZERO_ERROR;
    collator_.reset(ucol_open("", &status));
  }
  if (U_FAILURE(status) || !collator_) {
    collator_.reset();
    return;
  }
  // Secondary strength: base letters and accents count, case does not.
  ucol_setStrength(collator_.get(), UCOL_SECONDARY);
  status = U_ZERO_ERROR;
  ucol_setAttribute(collator_.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
}

LocalizedStandardOrder::~LocalizedStandardOrder() = default;

int LocalizedStandardOrder::compare(std::string_view a, std::string_view b) const {
  if (collator_) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        ucol_strcollUTF8(collator_.get(), a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                         static_cast<std::int32_t>(b.size()), &status);
    if (U_SUCCESS(status)) return result;
  }
  return a.compare(b);
}

}  // namespace trovane
