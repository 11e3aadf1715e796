/*
 * Passes messages between instances through a shared bus, with nothing delivered until the
 * receiver asks. A post puts a copy in the queue of every other listener on the bus; a later
 * receive on that listener drains its queue and hands on the messages its accepted set holds.
 * Listening is what joins the bus, so a message posted before an instance listens never reaches
 * it.
 */
#pragma once

#include "platform/InstanceChannel.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace trovane {

// Instances in one process: every channel made on the same bus is another instance.
class FakeInstanceChannel final : public InstanceChannel {
 public:
  struct Bus {
    std::vector<FakeInstanceChannel*> listeners;
  };

  explicit FakeInstanceChannel(std::shared_ptr<Bus> bus) : bus_(std::move(bus)) {}
  // The bus holds plain pointers, so a listener must take itself out before it dies.
  ~FakeInstanceChannel() override { std::erase(bus_->listeners, this); }
  FakeInstanceChannel(const FakeInstanceChannel&) = delete;
  FakeInstanceChannel& operator=(const FakeInstanceChannel&) = delete;

  bool listen(std::set<std::string> acceptedMessages) override {
    accepted_ = std::move(acceptedMessages);
    if (std::find(bus_->listeners.begin(), bus_->listeners.end(), this) == bus_->listeners.end()) {
      bus_->listeners.push_back(this);
    }
    return true;
  }
  void post(const std::string& message) override {
    posted.push_back(message);
    for (FakeInstanceChannel* listener : bus_->listeners) {
      if (listener != this) listener->arrived_.push_back(message);
    }
  }
  void receive(const std::function<void(const std::string&)>& deliver) override {
    // A message leaves the queue before it is delivered, so one that arrives during the call is
    // handled by the same loop.
    while (!arrived_.empty()) {
      const std::string message = std::move(arrived_.front());
      arrived_.pop_front();
      if (accepted_.contains(message)) deliver(message);
    }
  }
  int descriptor() const override { return -1; }
  DescriptorShortage takeDescriptorShortageChange() override {
    // Each change is told once: after the flag turns true, one call answers began and the next
    // unchanged.
    if (shortOfDescriptors == reportedShortage_) return DescriptorShortage::unchanged;
    reportedShortage_ = shortOfDescriptors;
    return shortOfDescriptors ? DescriptorShortage::began : DescriptorShortage::ended;
  }

  // Everything this instance posted, in order.
  std::vector<std::string> posted;
  // Set by a test while the process is out of descriptors for connecting instances.
  bool shortOfDescriptors = false;

 private:
  std::shared_ptr<Bus> bus_;
  bool reportedShortage_ = false;
  std::set<std::string> accepted_;
  std::deque<std::string> arrived_;
};

}  // namespace trovane
