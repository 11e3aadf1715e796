/*
 * Stores URIs back to back, recording an end offset and a file flag for each; reserve takes
 * totals, not additions.
 */
#include "foundation/UriListBuffer.h"

namespace trovane {

void UriListBuffer::reserve(std::size_t count, std::size_t textBytes) {
  text_.reserve(textBytes);
  ends_.reserve(count);
  isFileUrl_.reserve(count);
}

void UriListBuffer::append(std::string_view uri, bool isFileUrl) {
  text_.append(uri);
  ends_.push_back(text_.size());
  isFileUrl_.push_back(isFileUrl);
  if (isFileUrl) ++fileUrlCount_;
}

}  // namespace trovane
