#pragma once

// The configuration of a D-Bus session bus of a test's own: it listens in a folder of the test
// and can start only the services of `serviceFolder`. The system's session configuration would
// make every installed service (a real xdg-desktop-portal, a file manager) start on demand, so
// what a test sees would depend on the machine's packages.

#include <filesystem>
#include <optional>
#include <string>

namespace trovane::testing {

// A path as XML text.
inline std::string xmlText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

inline std::string privateBusConfiguration(const std::filesystem::path& socketFolder,
                                           const std::optional<std::filesystem::path>& serviceFolder = std::nullopt) {
  std::string text =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n"
      "  <keep_umask/>\n"
      "  <listen>unix:dir=" + xmlText(socketFolder.string()) + "</listen>\n"
      "  <auth>EXTERNAL</auth>\n";
  if (serviceFolder) text += "  <servicedir>" + xmlText(serviceFolder->string()) + "</servicedir>\n";
  text +=
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n"
      "</busconfig>\n";
  return text;
}

}  // namespace trovane::testing
