#pragma once

#include "core/model/LocalizedText.h"
#include "core/policy/onboarding/WalkthroughFrame.h"
#include "foundation/ShelfRect.h"

#include <array>
#include <optional>

namespace trovane {

// Where every part of the imitated settings window lies for one walkthrough frame, in the
// 640 × 420 design space (origin bottom left, y up). A part that is hidden has no frame. Plain
// geometry, so the picture's rules are checked without drawing.
struct DemoSystemSettingsLayout {
  static constexpr double width = 640;
  static constexpr double height = 420;
  static constexpr std::size_t sidebarItemCount = 5;
  static constexpr std::size_t privacyItemCount = 5;

  struct Badge {
    ShelfRect square;
    ShelfRect symbol;
    ShelfRect label;
  };
  struct PrivacyRow {
    Badge badge;
    ShelfRect chevron;
  };
  struct Sheet {
    ShelfRect panel{250, 110, 340, 220};
    ShelfRect title{270, 296, 300, 20};
    std::optional<ShelfRect> selection;
    ShelfRect trovaneIcon{272, 262, 20, 20};
    ShelfRect trovaneGlyph{275, 265, 14, 14};
    ShelfRect trovaneName{300, 263, 200, 18};
    ShelfRect otherGlyph{272, 228, 20, 20};
    ShelfRect otherName{300, 229, 200, 18};
    ShelfRect cancelButton{418, 122, 76, 24};
    ShelfRect openButton{502, 122, 76, 24};
    ShelfRect cancelLabel{418, 125, 76, 18};
    ShelfRect openLabel{502, 125, 76, 18};
  };
  struct TrovaneRow {
    ShelfRect icon{236, 258, 24, 24};
    ShelfRect glyph{240, 262, 16, 16};
    ShelfRect name{270, 261, 200, 18};
    ShelfRect track{560, 259, 38, 22};
    ShelfRect knob;  // in the window's space (the knob moves inside the track)
  };
  struct PlusMinus {
    ShelfRect pair{220, 210, 52, 24};
    ShelfRect plus{222, 212, 24, 20};
    ShelfRect minus{247, 212, 24, 20};
  };

  ShelfRect sidebar{0, 0, 200, 420};
  std::array<ShelfRect, 3> lights{};
  ShelfRect search{12, 340, 176, 26};
  std::array<Badge, sidebarItemCount> sidebarItems{};
  std::optional<ShelfRect> sidebarSelection;
  ShelfRect title;
  std::optional<ShelfRect> back;
  std::array<std::optional<ShelfRect>, 4> placeholderBars{};
  ShelfRect group;
  std::optional<std::array<PrivacyRow, privacyItemCount>> privacyRows;
  std::optional<ShelfRect> rowHighlight;
  std::optional<TrovaneRow> trovaneRow;
  std::optional<PlusMinus> plusMinus;
  std::optional<Sheet> sheet;
  ShelfRect pointer;
  ShelfRect clickRing;
  double clickOpacity = 0;
  double switchProgress = 0;
  // The pane's title.
  LocalizedText titleText;

  explicit DemoSystemSettingsLayout(const WalkthroughFrame& frame);
};

}  // namespace trovane
