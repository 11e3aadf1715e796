#include "platform/posix/XdgBaseDirectories.h"

namespace trovane {

std::optional<std::filesystem::path> XdgBaseDirectories::configHome(const Environment& environment) {
  // A relative value is invalid by the XDG rules and ignored.
  const auto configured = environment.value("XDG_CONFIG_HOME");
  if (configured && !configured->empty() && configured->front() == '/') return std::filesystem::path(*configured);
  const auto home = environment.value("HOME");
  if (!home || home->empty() || home->front() != '/') return std::nullopt;
  return std::filesystem::path(*home) / ".config";
}

}  // namespace trovane
