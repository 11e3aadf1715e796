#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace trovane {

// The places on the shelf held for promised files not landed yet, shared by every way a promise
// reaches the one shelf (its own drops and the tray icon's). A promise is taken only while the
// shelf has a free place that no other promise holds, so two promises racing for the last place
// never both hear "taken". The count may drop on any thread (a hold can end with the thread
// that waited for its sender); holds are made on the GUI thread.
class PromisedPlaces {
 public:
  // The places the shelf has free now.
  using FreeOnShelf = std::function<std::size_t()>;

  // One promise's place, given up when released or destroyed.
  class Place {
   public:
    explicit Place(std::shared_ptr<std::atomic<std::size_t>> held) : held_(std::move(held)) {}
    ~Place() { release(); }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    // Once its file is on the shelf (or will not come), the place is the shelf's own again.
    void release() {
      if (held_) held_->fetch_sub(1);
      held_.reset();
    }
    bool isHeld() const { return held_ != nullptr; }

   private:
    std::shared_ptr<std::atomic<std::size_t>> held_;
  };

  explicit PromisedPlaces(FreeOnShelf freeOnShelf) : freeOnShelf_(std::move(freeOnShelf)) {}
  // The places of the shelf whose entries are counted by `entryCount`.
  static std::shared_ptr<PromisedPlaces> onShelf(std::function<std::size_t()> entryCount);

  // Whether the shelf has a free place that no promise holds.
  bool hasRoom() const { return freeOnShelf_() > held_->load(); }
  // A place for one more promise, or none when every free place is already held.
  std::shared_ptr<Place> hold();
  std::size_t heldCount() const { return held_->load(); }

  // What the shelf says of a promise it had no place for, in the current language.
  static std::string fullLine();

 private:
  FreeOnShelf freeOnShelf_;
  std::shared_ptr<std::atomic<std::size_t>> held_ = std::make_shared<std::atomic<std::size_t>>(0);
};

}  // namespace trovane
