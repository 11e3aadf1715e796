#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trovane::testing {

// A binary property list of 513 nested arrays, each claiming `claimedMembers` members and
// holding the next array as its first, followed by room for every member claimed: a reader
// that makes room for what a count says before checking it makes room for 513 times that many
// values before it finds anything wrong.
inline std::string reserveChain(std::uint32_t claimedMembers) {
  const auto appendBigEndian = [](std::string& out, std::uint64_t value, int size) {
    for (int i = size; i-- > 0;) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  constexpr int arrays = 513;
  std::string out = "bplist00";
  std::vector<std::size_t> offsets;
  for (int i = 0; i < arrays; ++i) {
    offsets.push_back(out.size());
    out += "\xaf\x12";
    appendBigEndian(out, claimedMembers, 4);
    appendBigEndian(out, i + 1, 2);
  }
  offsets.push_back(out.size());
  out += "\x09";
  out.append(std::size_t{2} * claimedMembers, '\0');
  const std::size_t table = out.size();
  for (const auto offset : offsets) appendBigEndian(out, offset, 4);
  out.append(6, '\0');
  out += "\x04\x02";  // offsets of 4 bytes, references of 2
  appendBigEndian(out, offsets.size(), 8);
  appendBigEndian(out, 0, 8);
  appendBigEndian(out, table, 8);
  return out;
}

}  // namespace trovane::testing
