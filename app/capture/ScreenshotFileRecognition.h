#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// Which new image files are screenshots. Nothing on Linux marks a screen capture, so a file counts
// when it is an image (by its extension and its first bytes) and either its PNG "Software" text
// names a screenshot tool (GNOME writes "gnome-screenshot") or its name is a screenshot tool's
// default one: gnome-screenshot ("Screenshot from 2024-05-01 10-20-30.png", also under a
// translated name in its translated "Screenshots" folder), mate-screenshot ("Screenshot at ..."),
// Spectacle ("Screenshot_20240501_102030.png"), xfce4-screenshooter
// ("Screenshot_2024-05-01_10-20-30.png"), Flameshot ("2024-05-01_10-20.png"), scrot
// ("2024-05-01-102030_1440x900_scrot.png"), ksnip ("ksnip_20240501-102030.png"), Shutter
// ("Selection_001.png") or deepin-screenshot ("Deepin Screenshot_select area_20240501102030.png").
struct ScreenshotFileRecognition {
  // The text chunks a tool writes come before the image data, near the start.
  static constexpr std::size_t maximumHeadBytes = 64 * 1024;

  // Whether the name, in a folder of that name, follows a screenshot tool's pattern (an image
  // extension included).
  static bool hasScreenshotName(std::string_view folderName, std::string_view fileName);
  // ".png", ".jpg", ".jpeg" or ".webp" in any case.
  static bool hasImageExtension(std::string_view fileName);
  // The PNG's "Software" text (tEXt or uncompressed iTXt) among the chunks before the image data;
  // none for anything that is not a PNG or has none.
  static std::optional<std::string> pngSoftware(std::string_view head);
  static bool namesScreenshotTool(std::string_view software);

  // Reads at most the head of the file at `path` (a regular file, never through a final symbolic
  // link, never waiting on a FIFO or device) and decides.
  static bool isScreenshot(const std::string& path);
};

}  // namespace trovane
