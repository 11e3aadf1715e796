#pragma once

#include "platform/GlobalHotKeyRegistrar.h"

#include <set>
#include <utility>

namespace trovane {

// Hot keys in memory: combinations the test marks as taken by "another program" conflict, and
// a held key (press without release) calls back once, as the real one does.
class FakeGlobalHotKeyRegistrar final : public GlobalHotKeyRegistrar {
 public:
  struct Key {
    std::uint32_t evdevCode = 0;
    ModifierKeys modifiers;
    bool operator<(const Key& other) const {
      return evdevCode != other.evdevCode ? evdevCode < other.evdevCode : modifiers.rawValue < other.modifiers.rawValue;
    }
    bool operator==(const Key&) const = default;
  };

  std::set<Key> takenByOthers;
  int registrations = 0;

  std::optional<HotKeyRegistrationFailure> registerHotKey(std::uint32_t evdevCode, ModifierKeys modifiers,
                                                          Handler onPressed) override {
    unregisterHotKey();
    const Key key{evdevCode, modifiers};
    if (takenByOthers.count(key) != 0) return HotKeyRegistrationFailure::conflict;
    ++registrations;
    key_ = key;
    handler_ = std::move(onPressed);
    return std::nullopt;
  }
  void unregisterHotKey() override {
    key_.reset();
    handler_ = nullptr;
    held_ = false;
  }
  bool isRegistered() const override { return key_.has_value(); }
  std::optional<Key> registeredKey() const { return key_; }

  // The user presses a key: calls back when it is the registered one and was not already down.
  void press(std::uint32_t evdevCode, ModifierKeys modifiers) {
    if (!key_ || !(*key_ == Key{evdevCode, modifiers}) || held_) return;
    held_ = true;
    if (handler_) handler_();
  }
  void release() { held_ = false; }

 private:
  std::optional<Key> key_;
  Handler handler_;
  bool held_ = false;
};

}  // namespace trovane
