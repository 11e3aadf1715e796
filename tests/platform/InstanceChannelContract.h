#pragma once

// The behaviour every InstanceChannel owes the single-instance guard. A test program
// instantiates the suite once per implementation with a factory (tests/support/ProbedContract.h)
// whose probe makes instances that share one channel:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, InstanceChannelContract, MyInstanceChannelFactory);

#include "platform/InstanceChannel.h"
#include "tests/support/ProbedContract.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace trovane::testing {

class InstanceChannelProbe {
 public:
  virtual ~InstanceChannelProbe() = default;
  // Another instance on the same channel.
  virtual std::unique_ptr<InstanceChannel> makeInstance() = 0;
};

// What `channel` delivers until `count` messages came or half a second passed.
inline std::vector<std::string> receivedMessages(InstanceChannel& channel, std::size_t count) {
  std::vector<std::string> received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  do {
    if (channel.descriptor() >= 0) {
      pollfd readable{channel.descriptor(), POLLIN, 0};
      ::poll(&readable, 1, 20);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    channel.receive([&](const std::string& message) { received.push_back(message); });
  } while (received.size() < count && std::chrono::steady_clock::now() < deadline);
  return received;
}

template <typename Factory>
class InstanceChannelContract : public ProbedContract<Factory> {};

TYPED_TEST_SUITE_P(InstanceChannelContract);

TYPED_TEST_P(InstanceChannelContract, APostReachesEveryOtherListeningInstanceOnce) {
  const auto first = this->probe->makeInstance();
  const auto second = this->probe->makeInstance();
  const auto third = this->probe->makeInstance();
  for (const auto* instance : {&first, &second, &third}) ASSERT_TRUE((*instance)->listen({"app.launched"}));

  first->post("app.launched");
  EXPECT_EQ(receivedMessages(*second, 2), std::vector<std::string>{"app.launched"});
  EXPECT_EQ(receivedMessages(*third, 2), std::vector<std::string>{"app.launched"});
  // Nothing ran short of descriptors here.
  EXPECT_EQ(second->takeDescriptorShortageChange(), InstanceChannel::DescriptorShortage::unchanged);
  EXPECT_TRUE(receivedMessages(*first, 1).empty());
}

TYPED_TEST_P(InstanceChannelContract, DropsMessagesItDoesNotAcceptAndKeepsTheOrder) {
  const auto sender = this->probe->makeInstance();
  const auto receiver = this->probe->makeInstance();
  ASSERT_TRUE(receiver->listen({"app.a", "app.b"}));
  sender->post("app.b");
  sender->post("app.unknown");
  sender->post("app.a");
  EXPECT_EQ(receivedMessages(*receiver, 3), (std::vector<std::string>{"app.b", "app.a"}));
}

TYPED_TEST_P(InstanceChannelContract, PostingWithNobodyListeningIsNoError) {
  const auto sender = this->probe->makeInstance();
  const auto idle = this->probe->makeInstance();
  sender->post("app.launched");
  ASSERT_TRUE(idle->listen({"app.launched"}));
  // Messages are not kept for instances that start listening later.
  EXPECT_TRUE(receivedMessages(*idle, 1).empty());
}

REGISTER_TYPED_TEST_SUITE_P(InstanceChannelContract, APostReachesEveryOtherListeningInstanceOnce,
                            DropsMessagesItDoesNotAcceptAndKeepsTheOrder, PostingWithNobodyListeningIsNoError);

}  // namespace trovane::testing
