#include "app/capture/ScreenshotFileRecognition.h"

#include "foundation/Unicode.h"

#include <array>
#include <cstdint>
#include <regex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovane {
namespace {

constexpr std::string_view pngSignature{"\x89PNG\r\n\x1a\n", 8};

// GNOME Shell's "Screenshots" folder in the languages it is most often translated to.
constexpr std::array<std::string_view, 12> screenshotFolderNames{
    "Screenshots", "스크린샷",           "Bildschirmfotos", "Captures d’écran", "Capturas de pantalla", "Schermate",
    "スクリーンショット", "Capturas de tela", "Снимки экрана",  "截图",              "Schermafdrukken",      "Zrzuty ekranu"};

std::uint32_t bigEndian32(std::string_view bytes) {
  return (std::uint32_t{static_cast<unsigned char>(bytes[0])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(bytes[1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(bytes[2])} << 8) | std::uint32_t{static_cast<unsigned char>(bytes[3])};
}

}  // namespace

bool ScreenshotFileRecognition::hasScreenshotName(std::string_view folderName, std::string_view fileName) {
  // Each tool's default name; a number that tells apart two shots of the same second may follow.
  static const std::regex tools(
      // gnome-screenshot and GNOME Shell: "Screenshot from 2024-05-01 10-20-30.png"
      R"((Screenshot from \d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}( \(\d+\)|-\d+)?\.(png|jpe?g))"
      // mate-screenshot: "Screenshot at 2024-05-01 10-20-30.png"
      R"(|Screenshot at \d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}( \(\d+\)|-\d+)?\.(png|jpe?g))"
      // Spectacle: "Screenshot_20240501_102030.png"
      R"(|Screenshot_\d{8}_\d{6}(_\d+|-\d+)?\.(png|jpe?g|webp))"
      // xfce4-screenshooter: "Screenshot_2024-05-01_10-20-30.png"
      R"(|Screenshot_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}(_\d+|-\d+)?\.(png|jpe?g))"
      // Flameshot: "2024-05-01_10-20.png", newer versions with seconds
      R"(|\d{4}-\d{2}-\d{2}_\d{2}-\d{2}(-\d{2})?(_\d+)?\.(png|jpe?g))"
      // scrot: "2024-05-01-102030_1440x900_scrot.png", "_000" and up when the name is taken
      R"(|\d{4}-\d{2}-\d{2}-\d{6}_\d+x\d+_scrot(_\d+)?\.(png|jpe?g))"
      // ksnip: "ksnip_20240501-102030.png"
      R"(|ksnip_\d{8}-\d{6}(_\d+|-\d+)?\.(png|jpe?g))"
      // Shutter: "Selection_001.png", "Screenshot_001.png", "Workspace 1_001.png"
      R"(|(Selection|Screenshot|Workspace( \d+)?)_\d{3}\.(png|jpe?g))"
      // deepin-screenshot: "Deepin Screenshot_select area_20240501102030.png", also in Chinese
      R"(|(Deepin ?Screenshot|深度截图)_.{1,80}_\d{14}(_\d+)?\.(png|jpe?g)))",
      std::regex::icase);
  // In its translated folder GNOME's file name is translated too; its time stamp is not.
  static const std::regex stamped(R"(.*\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}.*\.(png|jpe?g))", std::regex::icase);
  if (fileName.size() > 255) return false;
  const std::string name(fileName);
  if (std::regex_match(name, tools)) return true;
  for (const auto folder : screenshotFolderNames) {
    if (folder == folderName) return std::regex_match(name, stamped);
  }
  return false;
}

bool ScreenshotFileRecognition::hasImageExtension(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string extension = Unicode::lowercased(fileName.substr(dot + 1));
  return extension == "png" || extension == "jpg" || extension == "jpeg" || extension == "webp";
}

std::optional<std::string> ScreenshotFileRecognition::pngSoftware(std::string_view head) {
  if (!head.starts_with(pngSignature)) return std::nullopt;
  for (std::size_t offset = pngSignature.size(); offset + 8 <= head.size();) {
    const std::uint32_t length = bigEndian32(head.substr(offset));
    const std::string_view type = head.substr(offset + 4, 4);
    if (type == "IDAT" || type == "IEND" || length > head.size() - offset - 8) return std::nullopt;
    const std::string_view data = head.substr(offset + 8, length);
    offset += 12 + std::size_t{length};  // length, type, data, CRC
    const std::size_t keywordEnd = data.find('\0');
    if (keywordEnd == std::string_view::npos || data.substr(0, keywordEnd) != "Software") continue;
    std::string_view text = data.substr(keywordEnd + 1);
    if (type == "iTXt") {
      // compression flag, method, then language tag and translated keyword, each NUL-ended
      if (text.size() < 2 || text[0] != 0) continue;
      text.remove_prefix(2);
      for (int skip = 0; skip < 2; ++skip) {
        const auto end = text.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        text.remove_prefix(end + 1);
      }
    } else if (type != "tEXt") {
      continue;
    }
    return Unicode::repairedUtf8(text);
  }
  return std::nullopt;
}

bool ScreenshotFileRecognition::namesScreenshotTool(std::string_view software) {
  const std::string lower = Unicode::lowercased(software);
  for (const std::string_view tool : {"screenshot", "spectacle", "flameshot", "ksnip", "shutter", "scrot", "maim",
                                      "screenshooter", "deepin-screen"}) {
    if (lower.find(tool) != std::string::npos) return true;
  }
  return false;
}

bool ScreenshotFileRecognition::isScreenshot(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  const std::string_view fileName = std::string_view(path).substr(slash + 1);
  const auto folderSlash = path.rfind('/', slash - 1);
  const std::string_view folderName = std::string_view(path).substr(folderSlash + 1, slash - folderSlash - 1);
  // Only images are read: the home folder sees many other files written.
  if (!hasImageExtension(fileName)) return false;

  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat status {};
  std::string head;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    head.resize(maximumHeadBytes);
    std::size_t filled = 0;
    while (filled < head.size()) {
      const ssize_t count = ::read(descriptor, head.data() + filled, head.size() - filled);
      if (count <= 0) break;
      filled += static_cast<std::size_t>(count);
    }
    head.resize(filled);
  }
  ::close(descriptor);
  if (head.empty()) return false;

  const bool png = head.starts_with(pngSignature);
  const bool jpeg = head.starts_with("\xFF\xD8\xFF");
  const bool webp = head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP";
  if (!png && !jpeg && !webp) return false;
  if (hasScreenshotName(folderName, fileName)) return true;
  const auto software = pngSoftware(head);
  return software && namesScreenshotTool(*software);
}

}  // namespace trovane
