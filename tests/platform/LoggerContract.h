#pragma once

// The behaviour every Logger owes its callers, checked against what actually reached the log's
// destination. A test program instantiates the suite once per implementation with a factory:
//
//   struct MyLoggerFactory {
//     // Empty when the machine can run the suite, else why not (the tests are then skipped).
//     static std::string unavailable();
//     static std::unique_ptr<trovane::contract::LoggerProbe> make();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, LoggerContract, MyLoggerFactory);

#include "platform/Logger.h"

#include <gmock/gmock.h>
#include "tests/support/ProbedContract.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace trovane::contract {

struct LoggedLine {
  LogLevel level;
  std::string category;
  std::string text;

  bool operator==(const LoggedLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const LoggedLine& line) {
  return out << logLevelName(line.level) << " [" << line.category << "] " << line.text;
}

// A logger and a way to read back what reached its destination.
class LoggerProbe {
 public:
  virtual ~LoggerProbe() = default;
  virtual Logger& logger() = 0;
  // The lines that arrived, in order, once at least `count` are there or a deadline has passed.
  virtual std::vector<LoggedLine> read(std::size_t count) = 0;
};

}  // namespace trovane::contract

namespace trovane {

template <typename Factory>
class LoggerContract : public testing::ProbedContract<Factory> {};

TYPED_TEST_SUITE_P(LoggerContract);

TYPED_TEST_P(LoggerContract, KeepsLevelCategoryAndOrderOfEachMessage) {
  Logger& logger = this->probe->logger();
  logger.debug("monitor", "Event tap started");
  logger.info("shelf", LogMessage("Drop accepted: ").publicValue("3").append(" files"));
  logger.error("clipboard", "Copy failed");
  logger.info("shelf", "선반 ✓ ready");

  EXPECT_THAT(this->probe->read(4), ::testing::ElementsAre(contract::LoggedLine{LogLevel::debug, "monitor", "Event tap started"},
                                                           contract::LoggedLine{LogLevel::info, "shelf", "Drop accepted: 3 files"},
                                                           contract::LoggedLine{LogLevel::error, "clipboard", "Copy failed"},
                                                           contract::LoggedLine{LogLevel::info, "shelf", "선반 ✓ ready"}));
}

TYPED_TEST_P(LoggerContract, MasksPrivateValuesBeforeWriting) {
  this->probe->logger().info("shelf", LogMessage("Moved ")
                                          .privateValue("/home/someone/salary.ods")
                                          .append(" after ")
                                          .publicValue("2")
                                          .append(" tries; title ")
                                          .privateHashed("hunter2"));

  const auto lines = this->probe->read(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0].text, ::testing::MatchesRegex("Moved <private> after 2 tries; title <private:[0-9a-f]{8}>"));
  EXPECT_THAT(lines[0].text, ::testing::Not(::testing::HasSubstr("salary")));
  EXPECT_THAT(lines[0].text, ::testing::Not(::testing::HasSubstr("hunter2")));
}

TYPED_TEST_P(LoggerContract, HashedMasksTellEqualValuesApartFromOthers) {
  Logger& logger = this->probe->logger();
  for (const char* title : {"Invoice 2024", "Invoice 2024", "invoice 2024", ""}) {
    logger.info("clipboard", LogMessage("Clipboard scrap captured: ").privateHashed(title));
  }

  const auto lines = this->probe->read(4);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, lines[1].text);
  EXPECT_NE(lines[0].text, lines[2].text);
  EXPECT_NE(lines[0].text, lines[3].text);
  EXPECT_THAT(lines[3].text, ::testing::MatchesRegex("Clipboard scrap captured: <private:[0-9a-f]{8}>"));
}

TYPED_TEST_P(LoggerContract, AValueWithALineBreakStaysInsideItsOwnMessage) {
  Logger& logger = this->probe->logger();
  logger.info("shelf", LogMessage("Name ").publicValue("first\nerror: forged"));
  logger.info("shelf", "");
  logger.info("shelf", "last");

  const auto lines = this->probe->read(3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0].text, ::testing::StartsWith("Name first"));
  EXPECT_THAT(lines[0].text, ::testing::EndsWith("error: forged"));
  EXPECT_EQ(lines[1], (contract::LoggedLine{LogLevel::info, "shelf", ""}));
  EXPECT_EQ(lines[2], (contract::LoggedLine{LogLevel::info, "shelf", "last"}));
}

REGISTER_TYPED_TEST_SUITE_P(LoggerContract, KeepsLevelCategoryAndOrderOfEachMessage, MasksPrivateValuesBeforeWriting,
                            HashedMasksTellEqualValuesApartFromOthers, AValueWithALineBreakStaysInsideItsOwnMessage);

}  // namespace trovane
