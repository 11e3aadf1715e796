// Stored file references come from the state file: any text must either decode into a reference
// that survives writing and reading again, or be refused with a decoding error, never crash.
#include "core/model/FileReference.h"
#include "core/model/JsonCoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

trovane::FileReference readReference(std::string_view text) {
  auto value = trovane::JsonReader::parse(text);
  return trovane::FileReference::read(trovane::JsonReader(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto reference = readReference(text);
    if (!reference.lastKnownURL.isFileUrl()) std::abort();
    std::string written;
    trovane::JsonWriter writer(written);
    reference.write(writer);
    if (readReference(written) != reference) std::abort();
  } catch (const trovane::JsonDecodingError&) {
  }
  return 0;
}
