#pragma once

#include "app/shelf/ShelfResultHUDLayout.h"
#include "app/shelf/ShelfResultHUDText.h"
#include "core/policy/preferences/PreferenceValues.h"
#include "platform/Announcer.h"
#include "platform/ScreenSpace.h"

#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;
class QPropertyAnimation;
class QWidget;

namespace trovane {

class ShelfDecorationImageView;
class ShelfResultHUDPanel;

// The transient result badge: a small window beside the pointer with a symbol and a message,
// shown whole: it wraps over as many lines as it needs within the screen. It fades in, stays
// 1.2 seconds, longer for a message that takes longer to read, and fades out; a newer result
// replaces it at once and gets its own full time. It takes no input and no focus, is on every
// desktop and is not part of the shelf panel, so it can report on a drag-out that ended far from
// it. GUI thread only.
class ShelfResultHUD {
 public:
  struct Result {
    // `attention`: a launch notice the user must read (a taken hot key, no tray): it wraps, is
    // spoken and stays longer than the others.
    enum class Kind { rejected, unverified, notice, attention };
    Kind kind = Kind::notice;
    std::string message;

    static Result rejected(std::string message) { return {Kind::rejected, std::move(message)}; }
    static Result unverified(std::string message) { return {Kind::unverified, std::move(message)}; }
    static Result notice(std::string message) { return {Kind::notice, std::move(message)}; }
    static Result attention(std::string message) { return {Kind::attention, std::move(message)}; }

    // "exclamationmark.triangle.fill", "questionmark.circle.fill", "exclamationmark.circle.fill"
    // (notice and attention).
    const char* symbolName() const;
    // Only a rejection and a launch notice are spoken by the screen reader.
    bool isAnnounced() const { return kind == Kind::rejected || kind == Kind::attention; }
    // The least time it stays; a longer message stays as long as it takes to read.
    std::chrono::milliseconds leastDuration() const {
      return kind == Kind::attention ? attentionDuration : displayDuration;
    }

    bool operator==(const Result&) const = default;
  };

  // Runs `work` once after `delay` on the GUI thread.
  using Schedule = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;

  static constexpr std::chrono::milliseconds displayDuration{1200};
  // Long enough to read two lines at a desktop that has only just come up.
  static constexpr std::chrono::milliseconds attentionDuration{8000};
  static constexpr int fadeInMilliseconds = 150;
  static constexpr int fadeOutMilliseconds = 300;

  // `screens` and `announcer` must outlive the display. Without `schedule` a Qt timer is used.
  ShelfResultHUD(const ScreenSpace& screens, Announcer& announcer, Schedule schedule = {});
  ~ShelfResultHUD();
  ShelfResultHUD(const ShelfResultHUD&) = delete;
  ShelfResultHUD& operator=(const ShelfResultHUD&) = delete;

  void show(const Result& result);
  // Takes the result of `presentation` away at once (it fades out) when it is still the one shown:
  // a notice that no longer holds. A newer result keeps its full time.
  void withdraw(int presentation);
  // Recolours at once, with or without a panel.
  void setTheme(ShelfTheme theme);
  ShelfTheme theme() const { return theme_; }

  // The window, made by the first `show`; none before.
  QWidget* panel() const;
  ShelfResultHUDText* label() const { return label_; }
  // Raised by every `show`.
  int presentation() const { return presentation_; }
  const std::optional<std::string>& iconSymbolName() const { return iconSymbolName_; }

 private:
  void ensurePanel();
  void apply(const Result& result);
  void refreshColors();
  // Sizes the panel for the label's text; answers the text's width on one line.
  double layoutContent(const std::optional<DisplayScreen>& screen);
  void fadeOut(int generation);
  void animateOpacity(double to, int milliseconds, std::function<void()> finished);

  const ScreenSpace* screens_;
  Announcer* announcer_;
  Schedule schedule_;
  ShelfTheme theme_ = ShelfTheme::nativeTeal;
  QPointer<ShelfResultHUDPanel> panel_;
  ShelfDecorationImageView* iconView_ = nullptr;
  ShelfResultHUDText* label_ = nullptr;
  QPointer<QPropertyAnimation> fade_;
  std::optional<std::string> iconSymbolName_;
  int presentation_ = 0;
  // Keeps the default timers' work from outliving the display.
  std::unique_ptr<QObject> timerContext_;
};

}  // namespace trovane
