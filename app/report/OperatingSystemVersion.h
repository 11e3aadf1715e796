#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// The system version line of the problem report: the distribution's name and version from
// os-release, then the kernel, for example "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64".
struct OperatingSystemVersion {
  // The running system's text, from /etc/os-release (else /usr/lib/os-release) and uname.
  static std::string currentText();
  // The text from an os-release file's contents (none when there is no such file) and the
  // kernel's name and release.
  static std::string text(const std::optional<std::string>& osRelease, std::string_view kernelName,
                          std::string_view kernelRelease);
  // One variable of an os-release file, unquoted as its shell-like syntax says; no value when it
  // is absent or empty.
  static std::optional<std::string> value(std::string_view osRelease, std::string_view variable);
};

}  // namespace trovane
