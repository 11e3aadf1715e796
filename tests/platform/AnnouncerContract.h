#pragma once

// The behaviour every Announcer owes its callers. A factory per implementation:
//
//   struct MyAnnouncerFactory {
//     static std::unique_ptr<trovane::contract::AnnouncerProbe> make();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, AnnouncerContract, MyAnnouncerFactory);

#include "platform/Announcer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trovane::contract {

// An announcer and what reached the accessibility service through it.
class AnnouncerProbe {
 public:
  virtual ~AnnouncerProbe() = default;
  virtual Announcer& announcer() = 0;
  virtual std::vector<std::string> heard() = 0;
};

}  // namespace trovane::contract

namespace trovane {

template <typename Factory>
class AnnouncerContract : public ::testing::Test {
 protected:
  std::unique_ptr<contract::AnnouncerProbe> probe = Factory::make();
};

TYPED_TEST_SUITE_P(AnnouncerContract);

TYPED_TEST_P(AnnouncerContract, AnnouncesEachTextInOrderAndNeverAnEmptyOne) {
  Announcer& announcer = this->probe->announcer();
  announcer.announce("선반이 가득 찼습니다 — 2개는 담지 않았습니다.");
  announcer.announce("");
  announcer.announce("Copied");
  announcer.announce("Copied");
  EXPECT_EQ(this->probe->heard(), (std::vector<std::string>{"선반이 가득 찼습니다 — 2개는 담지 않았습니다.", "Copied", "Copied"}));
}

REGISTER_TYPED_TEST_SUITE_P(AnnouncerContract, AnnouncesEachTextInOrderAndNeverAnEmptyOne);

}  // namespace trovane
