#pragma once

#include "foundation/UriListBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace trovane {

// Builds a UriListBuffer that holds each URI once, in the order first added. The URIs go into the
// buffer as they come; the repeats are found when it is taken, in one pass with a table of
// positions that is probed a few URIs ahead of its use, so a list of a million files waits for
// memory once per batch instead of once per file, and no URI is copied to be told apart.
class UniqueUriListBuilder {
 public:
  UniqueUriListBuilder();

  // Room for about `count` more URIs of `textBytes` bytes in all, so a long list grows its buffers once.
  void reserve(std::size_t count, std::size_t textBytes);
  void add(std::string_view uri, bool isFileUrl);
  // The list built so far, each URI once; the builder starts again empty.
  std::shared_ptr<UriListBuffer> take();

 private:
  std::shared_ptr<UriListBuffer> list_;
  std::vector<std::uint32_t> hashes_;
};

}  // namespace trovane
