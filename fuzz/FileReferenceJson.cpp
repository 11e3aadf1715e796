// Stored file references come from the state file: any text must either decode into a reference
// that survives writing and reading again, or be refused with a JSON error, never crash.
#include "core/model/FileReference.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return 0;
  try {
    const auto reference = trovane::FileReference::fromJson(json);
    if (!reference.lastKnownURL.isLocalFileUrl()) std::abort();
    if (trovane::FileReference::fromJson(reference.toJson()) != reference) std::abort();
  } catch (const nlohmann::json::exception&) {
  }
  return 0;
}
