/*
 * Collects URIs in a buffer along with a 32-bit hash of each, and drops the repeats when the list
 * is taken. A hash must sit at the same position as its URI, so add fills both containers and take
 * empties both. Taking looks the URIs up in an open-addressed table and copies them to a second
 * buffer only when there are repeats to leave out.
 */
#include "foundation/UniqueUriListBuilder.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace trovane {

UniqueUriListBuilder::UniqueUriListBuilder() : list_(std::make_shared<UriListBuffer>()) {}

void UniqueUriListBuilder::reserve(std::size_t count, std::size_t textBytes) {
  // The buffer's reserve takes totals, so what is already held is added to the new amounts.
  list_->reserve(list_->count() + count, list_->textBytes() + textBytes);
  hashes_.reserve(hashes_.size() + count);
}

void UniqueUriListBuilder::add(std::string_view uri, bool isFileUrl) {
  hashes_.push_back(static_cast<std::uint32_t>(std::hash<std::string_view>{}(uri)));
  list_->append(uri, isFileUrl);
}

std::shared_ptr<UriListBuffer> UniqueUriListBuilder::take() {
  auto list = std::move(list_);
  list_ = std::make_shared<UriListBuffer>();
  const std::vector<std::uint32_t> hashes = std::move(hashes_);
  hashes_.clear();
  const std::size_t count = list->count();
  if (count < 2) return list;
  // Each slot holds a URI's hash (high half) and its index plus one (low half), so a probe reads
  // one place; 0 marks a free slot. At most half full.
  std::vector<std::uint64_t> slots(std::bit_ceil(std::max<std::size_t>(16, count * 2)));
  // The size is a power of two, so masking wraps a probe around: 100 URIs ask for 200 slots and
  // get 256.
  const std::size_t mask = slots.size() - 1;
  constexpr std::size_t lookahead = 16;
  std::vector<bool> repeated(count);
  std::size_t repeats = 0;
  for (std::size_t index = 0; index < count; ++index) {
    if (index + lookahead < count) __builtin_prefetch(&slots[hashes[index + lookahead] & mask], 1);
    const std::uint32_t hash = hashes[index];
    std::size_t slot = hash & mask;
    for (; slots[slot] != 0; slot = (slot + 1) & mask) {
      if (slots[slot] >> 32 != hash) continue;
      // Different URIs can share a hash, so only equal text makes a repeat.
      if (list->uri(static_cast<std::uint32_t>(slots[slot]) - 1) == list->uri(index)) break;
    }
    if (slots[slot] != 0) {
      repeated[index] = true;
      ++repeats;
      continue;
    }
    slots[slot] = (std::uint64_t{hash} << 32) | (index + 1);
  }
  if (repeats == 0) return list;
  auto unique = std::make_shared<UriListBuffer>();
  unique->reserve(count - repeats, list->textBytes());
  for (std::size_t index = 0; index < count; ++index) {
    // The first occurrence stays, with its own file flag.
    if (!repeated[index]) unique->append(list->uri(index), list->isFileUrl(index));
  }
  return unique;
}

}  // namespace trovane
