#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace trovane {

// A byte string (UTF-8 text or raw bytes) held once and shared by every copy. It never changes
// after construction, so copying costs a reference count however large the contents are.
// Compared by contents.
class SharedString {
 public:
  SharedString() : contents_(emptyContents()) {}
  // Takes the string over without copying its bytes.
  SharedString(std::string contents) : contents_(std::make_shared<const std::string>(std::move(contents))) {}
  SharedString(std::string_view contents) : SharedString(std::string(contents)) {}
  SharedString(const char* contents) : SharedString(std::string(contents)) {}

  const std::string& str() const { return *contents_; }
  std::string_view view() const { return *contents_; }
  operator std::string_view() const { return *contents_; }
  const char* data() const { return contents_->data(); }
  std::size_t size() const { return contents_->size(); }
  bool empty() const { return contents_->empty(); }

  // Whether both hold the very same storage (a copy of one another), not merely equal bytes.
  bool sharesStorageWith(const SharedString& other) const { return contents_ == other.contents_; }

  friend bool operator==(const SharedString& a, const SharedString& b) {
    return a.contents_ == b.contents_ || *a.contents_ == *b.contents_;
  }
  friend bool operator==(const SharedString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const SharedString& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const SharedString& a, const char* b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const SharedString& text) { return out << text.view(); }

 private:
  static const std::shared_ptr<const std::string>& emptyContents() {
    static const auto empty = std::make_shared<const std::string>();
    return empty;
  }

  std::shared_ptr<const std::string> contents_;
};

}  // namespace trovane
