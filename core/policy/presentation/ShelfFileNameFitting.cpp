/*
 * Shortens a file name to a given width by cutting characters out of the middle of its stem. The
 * name is first split into grapheme clusters, stem and extension; a binary search over the number
 * of kept stem characters then asks the caller's measure function which candidates fit.
 */
#include "core/policy/presentation/ShelfFileNameFitting.h"

#include "foundation/Unicode.h"

#include <cstddef>
#include <vector>

namespace trovane {

namespace {

constexpr std::size_t maximumExtensionLength = 10;

// The name's clusters split into stem and extension (the extension starts at its dot).
struct SplitName {
  std::string_view stem;
  std::string_view extension;
  std::vector<std::string_view> stemClusters;
};

SplitName split(std::string_view name) {
  std::vector<std::string_view> clusters = Unicode::graphemeClusters(name);
  // The cluster count stands for "no dot found".
  std::size_t dot = clusters.size();
  for (std::size_t i = clusters.size(); i-- > 0;) {
    if (clusters[i] == ".") {
      dot = i;
      break;
    }
  }
  bool hasExtension = false;
  // A leading dot starts no extension, so ".profile" is all stem, while "a.tar.gz" splits into
  // "a.tar" and ".gz".
  if (dot != clusters.size() && dot != 0) {
    const std::size_t following = clusters.size() - dot - 1;
    hasExtension = following >= 1 && following <= maximumExtensionLength;
    for (std::size_t i = dot + 1; hasExtension && i < clusters.size(); ++i) {
      if (clusters[i] == " ") hasExtension = false;
    }
  }
  if (!hasExtension) return SplitName{name, {}, std::move(clusters)};
  // The clusters must be views into the name for this pointer difference to be a byte offset, and
  // it is read before resize drops the dot's cluster.
  const auto stemBytes = static_cast<std::size_t>(clusters[dot].data() - name.data());
  clusters.resize(dot);
  return SplitName{name.substr(0, stemBytes), name.substr(stemBytes), std::move(clusters)};
}

}  // namespace

std::string ShelfFileNameFitting::fit(std::string_view name, double width, const Measure& measure) {
  if (measure(name) <= width) return std::string(name);

  const SplitName parts = split(name);
  const std::size_t n = parts.stemClusters.size();
  // The stem keeps its first ceil(k/2) and last floor(k/2) characters around the ellipsis.
  const auto candidate = [&](std::size_t k) {
    // An odd count favours the head: k = 5 keeps 3 characters in front and 2 behind.
    const std::size_t head = (k + 1) / 2;
    const std::size_t tail = k / 2;
    std::string text;
    if (head > 0) {
      const std::string_view last = parts.stemClusters[head - 1];
      text.append(parts.stem.substr(0, static_cast<std::size_t>(last.data() + last.size() - parts.stem.data())));
    }
    text.append(ellipsis);
    if (tail > 0) {
      const std::string_view first = parts.stemClusters[n - tail];
      text.append(parts.stem.substr(static_cast<std::size_t>(first.data() - parts.stem.data())));
    }
    text.append(parts.extension);
    return text;
  };

  std::string shortest = candidate(0);
  if (n <= 1 || measure(shortest) > width) return shortest;

  std::size_t lo = 0;
  std::size_t hi = n - 1;
  while (lo < hi) {
    // Rounding up keeps mid above lo; with lo 0 and hi 1, rounding down would repeat mid 0
    // forever.
    const std::size_t mid = (lo + hi + 1) / 2;
    if (measure(candidate(mid)) <= width) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo == 0 ? shortest : candidate(lo);
}

}  // namespace trovane
