#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// A list of URIs (a copied file list) held as their texts one after another in one buffer, with
// whether each one is a file URL: a million of them cost three allocations, not a million, to
// make and to free.
class UriListBuffer {
 public:
  void reserve(std::size_t count, std::size_t textBytes);
  void append(std::string_view uri, bool isFileUrl);

  std::size_t count() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view uri(std::size_t index) const {
    const std::size_t start = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(start, ends_[index] - start);
  }
  bool isFileUrl(std::size_t index) const { return isFileUrl_[index]; }
  // How many of the URIs are file URLs.
  std::size_t fileUrlCount() const { return fileUrlCount_; }
  // The bytes of every URI together.
  std::size_t textBytes() const { return text_.size(); }

  bool operator==(const UriListBuffer&) const = default;

 private:
  std::string text_;
  // Where each URI ends in `text_`; each starts where the one before it ends.
  std::vector<std::size_t> ends_;
  std::vector<bool> isFileUrl_;
  std::size_t fileUrlCount_ = 0;
};

}  // namespace trovane
