/*
 * Finds the user's XDG folders from the environment alone: each call reads the variables afresh
 * and never checks that the folder exists.
 */
#include "platform/posix/XdgBaseDirectories.h"

namespace trovane {

namespace {

// The variable wins when absolute; otherwise the folder is `underHome` below HOME. With
// XDG_CONFIG_HOME set to "conf" and HOME to "/home/u", configHome gives "/home/u/.config".
std::optional<std::filesystem::path> baseDirectory(const Environment& environment, const char* variable,
                                                   const char* underHome) {
  // A relative value is invalid by the XDG rules and ignored.
  const auto configured = environment.value(variable);
  if (configured && !configured->empty() && configured->front() == '/') return std::filesystem::path(*configured);
  const auto home = environment.value("HOME");
  // A relative HOME would make the result depend on the working directory, so it counts as
  // missing.
  if (!home || home->empty() || home->front() != '/') return std::nullopt;
  return std::filesystem::path(*home) / underHome;
}

}  // namespace

std::optional<std::filesystem::path> XdgBaseDirectories::configHome(const Environment& environment) {
  return baseDirectory(environment, "XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> XdgBaseDirectories::dataHome(const Environment& environment) {
  return baseDirectory(environment, "XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> XdgBaseDirectories::stateHome(const Environment& environment) {
  return baseDirectory(environment, "XDG_STATE_HOME", ".local/state");
}

}  // namespace trovane
