#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace trovane {

// The files of a dropped "text/uri-list", read as the list arrives, in pieces of any size (a line
// may end in a later piece than it starts). The shelf keeps only the first few files of a drop and
// counts the rest, so only those few are kept here: the first `keep` distinct local files that are
// not already held, in list order. Those after them are counted, each once, and nothing of them is
// kept but a hash: a list of a million files costs its hashes (8 bytes each), never its text.
//
// Lines end with LF or CRLF; comments ("#"), blank lines and lines that give no URI are skipped,
// as are URIs of other schemes and file URLs of other hosts (they name no file here). Files are
// told apart by their URI in normal form.
//
// With a look at the disk (`isMissing`), a file that is not there is not kept, so that a list of
// mostly dead names still keeps the live files after them: each would-be kept file is looked at,
// in order, until the places are filled or `maximumLooks` looks were made (the files after that
// are counted unseen). A missing file is counted apart, never as left out.
class DroppedUriListScan {
 public:
  // Whether the file of a URI (a file URL in normal form) is surely not there. Called on the
  // scanning thread.
  using IsMissing = std::function<bool(std::string_view uri)>;
  static constexpr std::size_t defaultMaximumLooks = 50'000;

  // `held`: the files already held elsewhere (the shelf's), as file URLs in standard form; they
  // are neither kept nor counted.
  DroppedUriListScan(std::size_t keep, std::vector<std::string> held, IsMissing isMissing = {},
                     std::size_t maximumLooks = defaultMaximumLooks);

  // The next piece of the list.
  void feed(std::string_view piece);
  // The list is over. A last line without its line end counts when the list is `whole`; a list
  // cut short (at a byte budget) may end mid-line, and that line is left out.
  void finish(bool whole);

  // The kept files' URIs (file URLs in normal form), in list order, each once.
  const std::vector<std::string>& kept() const { return kept_; }
  // How many distinct files, neither kept nor held, came after the kept ones. Known once finished.
  std::size_t leftOutCount() const { return leftOutCount_; }
  // How many distinct files were looked at and found missing.
  std::size_t missingCount() const { return missing_.size(); }

 private:
  void line(std::string_view text);
  bool isHeld(std::string_view uri) const;

  std::size_t keep_;
  std::unordered_set<std::string> held_;
  IsMissing isMissing_;
  std::size_t looksLeft_;
  // Hashes of the missing files: a repeat is counted once and not looked at again.
  std::unordered_set<std::uint64_t> missing_;
  std::vector<std::string> kept_;
  std::unordered_set<std::string_view> keptSet_;
  // A line not yet ended by the pieces so far.
  std::string partial_;
  // Hashes of the files after the kept ones; made distinct when the list is over.
  std::vector<std::uint64_t> leftOut_;
  std::size_t leftOutCount_ = 0;
  bool finished_ = false;
};

}  // namespace trovane
