#pragma once

#include <functional>
#include <set>
#include <string>

namespace trovane {

// Short messages between the running instances of the program of one user: each instance that
// listens gets every message another instance posts, when the message is one it accepts.
// Messages carry no data beyond their text.
class InstanceChannel {
 public:
  virtual ~InstanceChannel() = default;

  // Starts listening for the messages in `acceptedMessages`; anything else that arrives is
  // dropped. False when this instance cannot listen (the channel then only posts).
  virtual bool listen(std::set<std::string> acceptedMessages) = 0;
  // Sends `message` to every other listening instance; nobody listening is no error.
  virtual void post(const std::string& message) = 0;
  // Hands each accepted message that has arrived since the last call to `deliver`, in order of
  // arrival. Call it when `descriptor()` is readable, or whenever the caller likes.
  virtual void receive(const std::function<void(const std::string&)>& deliver) = 0;
  // A descriptor that becomes readable when messages may be waiting; -1 when there is none.
  virtual int descriptor() const = 0;
  enum class DescriptorShortage { unchanged, began, ended };
  // A lack of descriptors while other instances connect (their messages may then come late or
  // not at all), once per spell: `began` when it first keeps a connection waiting, `ended` once
  // it has let every connection be taken for a while, `unchanged` otherwise. The caller reports
  // each change.
  virtual DescriptorShortage takeDescriptorShortageChange() = 0;
};

}  // namespace trovane
