#pragma once

#include "platform/Environment.h"

#include <filesystem>
#include <optional>

namespace trovane {

// The XDG base folders of the user, from the environment.
struct XdgBaseDirectories {
  // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; no value without an
  // absolute home folder.
  static std::optional<std::filesystem::path> configHome(const Environment& environment);
  // $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; no value without an
  // absolute home folder.
  static std::optional<std::filesystem::path> dataHome(const Environment& environment);
  // $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state; no value without an
  // absolute home folder.
  static std::optional<std::filesystem::path> stateHome(const Environment& environment);
};

}  // namespace trovane
