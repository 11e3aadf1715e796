/*
 * Checks how the config, data and state directories are derived from environment variables, using
 * a fake environment in place of the process's own. An absolute XDG variable is taken as it is,
 * otherwise a default below an absolute HOME is used, and without either the result is empty.
 */
#include "platform/fake/FakeEnvironment.h"
#include "platform/posix/XdgBaseDirectories.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

TEST(XdgBaseDirectoriesTest, AbsoluteVariablesWinElseTheHomeFolderDefaults) {
  using Variables = std::map<std::string, std::string, std::less<>>;
  // An expected nullopt means no directory can be named. The variables are judged one by one: with
  // only XDG_CONFIG_HOME set to /cfg, config is /cfg while data, which needs HOME for its default,
  // has no value.
  const struct {
    Variables variables;
    std::optional<std::string> config;
    std::optional<std::string> data;
  } cases[] = {
      {{{"HOME", "/home/a"}}, "/home/a/.config", "/home/a/.local/share"},
      {{{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}}, "/cfg", "/data"},
      // A relative or empty value is invalid and ignored.
      {{{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", ""}}, "/home/a/.config", "/home/a/.local/share"},
      {{{"XDG_CONFIG_HOME", "/cfg"}}, "/cfg", std::nullopt},
      {{{"HOME", "relative"}}, std::nullopt, std::nullopt},
      {{}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const FakeEnvironment environment(c.variables);
    const auto config = XdgBaseDirectories::configHome(environment);
    const auto data = XdgBaseDirectories::dataHome(environment);
    // The path is compared as text, and a missing result stays nullopt, so it cannot pass for an
    // empty path.
    EXPECT_EQ(config ? std::optional<std::string>(config->string()) : std::nullopt, c.config);
    EXPECT_EQ(data ? std::optional<std::string>(data->string()) : std::nullopt, c.data);
  }
}

TEST(XdgBaseDirectoriesTest, StateHomeFollowsTheSameRules) {
  using Variables = std::map<std::string, std::string, std::less<>>;
  EXPECT_EQ(XdgBaseDirectories::stateHome(FakeEnvironment(Variables{{"HOME", "/home/a"}})), "/home/a/.local/state");
  EXPECT_EQ(XdgBaseDirectories::stateHome(FakeEnvironment(Variables{{"HOME", "/home/a"}, {"XDG_STATE_HOME", "/st"}})), "/st");
  EXPECT_EQ(XdgBaseDirectories::stateHome(FakeEnvironment(Variables{{"HOME", "/home/a"}, {"XDG_STATE_HOME", "st"}})),
            "/home/a/.local/state");
  EXPECT_EQ(XdgBaseDirectories::stateHome(FakeEnvironment()), std::nullopt);
}

}  // namespace
}  // namespace trovane
