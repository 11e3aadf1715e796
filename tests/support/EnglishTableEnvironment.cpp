#include "core/model/AppLocalization.h"
#include "core/model/CoreResources.h"
#include "platform/posix/InstalledBundle.h"

#include <gtest/gtest.h>

namespace trovane::testing {
namespace {

// Every test program renders English from the table of its build tree, as the program does
// from its installed bundle; the program's services set it when the program starts.
class EnglishTableEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    table_ = AppLocalization::englishTable(CoreResources(InstalledBundle(InstalledBundle::runningExecutable())));
    AppLocalization::setEnglishTable(&table_);
  }
  void TearDown() override { AppLocalization::setEnglishTable(nullptr); }

 private:
  AppLocalization::EnglishTable table_;
};

[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new EnglishTableEnvironment);

}  // namespace
}  // namespace trovane::testing
