// Any bytes: reading never crashes, and whatever is read writes out and reads back unchanged.
#include "platform/posix/PropertyListCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto value = trovane::PropertyListCodec::decode(bytes);
  if (!value) return 0;
  const std::string encoded = trovane::PropertyListCodec::encodeBinary(*value);
  const auto again = trovane::PropertyListCodec::decodeBinary(encoded);
  // Compared as bytes: a NaN read back is not equal to itself.
  if (!again || trovane::PropertyListCodec::encodeBinary(*again) != encoded) std::abort();
  return 0;
}
