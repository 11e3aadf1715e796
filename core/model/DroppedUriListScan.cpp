#include "core/model/DroppedUriListScan.h"

#include "foundation/UriListLine.h"
#include "foundation/Url.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace trovane {

namespace {

std::uint64_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

// A file URL naming a path on this machine, told without making a URL for the usual "file:///"
// one in normal form (no escape); a URL of another host, or with a broken escape, names no file here.
bool isLocalFile(std::string_view uri) {
  if (UriListLine::isNormalLocalFileUri(uri)) return true;
  if (!UriListLine::isFileUri(uri)) return false;
  const auto url = Url::parse(uri);
  return url && url->isLocalFileUrl();
}

// Whether the standard form of the URL may differ from its text: a dot segment or an empty one.
bool mayNotBeStandard(std::string_view uri) {
  const std::string_view path = uri.substr(std::min<std::size_t>(uri.size(), 7));
  return path.find("/.") != std::string_view::npos || path.find("//") != std::string_view::npos;
}

}  // namespace

DroppedUriListScan::DroppedUriListScan(std::size_t keep, std::vector<std::string> held, IsMissing isMissing,
                                       std::size_t maximumLooks)
    : keep_(keep),
      held_(std::make_move_iterator(held.begin()), std::make_move_iterator(held.end())),
      isMissing_(std::move(isMissing)),
      looksLeft_(isMissing_ ? maximumLooks : 0) {
  kept_.reserve(keep_);
}

void DroppedUriListScan::feed(std::string_view piece) {
  while (!piece.empty()) {
    const std::size_t newline = piece.find('\n');
    if (newline == std::string_view::npos) {
      partial_.append(piece);
      return;
    }
    if (partial_.empty()) {
      line(piece.substr(0, newline));
    } else {
      partial_.append(piece.substr(0, newline));
      line(partial_);
      partial_.clear();
    }
    piece.remove_prefix(newline + 1);
  }
}

void DroppedUriListScan::finish(bool whole) {
  if (finished_) return;
  finished_ = true;
  if (whole && !partial_.empty()) line(partial_);
  partial_ = std::string();
  std::sort(leftOut_.begin(), leftOut_.end());
  leftOutCount_ = static_cast<std::size_t>(std::unique(leftOut_.begin(), leftOut_.end()) - leftOut_.begin());
  leftOut_ = std::vector<std::uint64_t>();
}

bool DroppedUriListScan::isHeld(std::string_view uri) const {
  if (held_.empty()) return false;
  if (!mayNotBeStandard(uri)) return held_.contains(std::string(uri));
  const auto url = Url::parse(uri);
  return url && held_.contains(url->standardized().absoluteString());
}

void DroppedUriListScan::line(std::string_view text) {
  std::string made;
  const auto uri = UriListLine::uri(text, made);
  if (!uri || !isLocalFile(*uri)) return;
  if (kept_.size() < keep_ && !(isMissing_ && looksLeft_ == 0)) {
    if (keptSet_.contains(*uri) || isHeld(*uri)) return;
    if (isMissing_) {
      const std::uint64_t hash = hashOf(*uri);
      if (missing_.contains(hash)) return;
      --looksLeft_;
      if (isMissing_(*uri)) {
        missing_.insert(hash);
        return;
      }
    }
    kept_.emplace_back(*uri);
    // The kept texts never move: room for all of them was made at the start.
    keptSet_.insert(kept_.back());
    return;
  }
  // A repeat of a kept file is no file left out; a held or missing one is not counted either.
  if (keptSet_.contains(*uri) || isHeld(*uri)) return;
  if (!missing_.empty() && missing_.contains(hashOf(*uri))) return;
  leftOut_.push_back(hashOf(*uri));
}

}  // namespace trovane
