#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// Which new image files are screenshots. Nothing on Linux marks a screen capture, so a file counts
// when it is an image and either its PNG "Software" text names a screenshot tool (GNOME writes
// "gnome-screenshot") or its name follows the pattern of GNOME ("Screenshot from 2024-05-01
// 10-20-30.png", also under a translated name in its translated "Screenshots" folder), KDE
// Spectacle ("Screenshot_20240501_102030.png") or Flameshot ("2024-05-01_10-20.png").
struct ScreenshotFileRecognition {
  // The text chunks a tool writes come before the image data, near the start.
  static constexpr std::size_t maximumHeadBytes = 64 * 1024;

  // Whether the name, in a folder of that name, follows a screenshot tool's pattern (an image
  // extension included).
  static bool hasScreenshotName(std::string_view folderName, std::string_view fileName);
  // The PNG's "Software" text (tEXt or uncompressed iTXt) among the chunks before the image data;
  // none for anything that is not a PNG or has none.
  static std::optional<std::string> pngSoftware(std::string_view head);
  static bool namesScreenshotTool(std::string_view software);

  // Reads at most the head of the file at `path` (a regular file, never through a final symbolic
  // link, never waiting on a FIFO or device) and decides.
  static bool isScreenshot(const std::string& path);
};

}  // namespace trovane
