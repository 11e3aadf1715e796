#pragma once

#include "app/items/AuxiliarySurfaceView.h"
#include "app/items/ShelfThemePalette.h"
#include "platform/DesktopSettings.h"
#include "app/onboarding/demo/DemoFinderPicture.h"
#include "core/model/ClipboardHistory.h"
#include "core/model/ShelfEntry.h"
#include "core/policy/onboarding/FeatureDemonstrationLayout.h"
#include "core/policy/onboarding/FeatureDemonstrationTimeline.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovane {

class ClipboardWatcher;
class DemoViewport;
class MemoryPasteboard;
class Pasteboard;
class ShelfClipboardChipView;
class ShelfDecorationImageView;
class ShelfIconButton;
class ShelfView;
class WalkthroughView;

// The animated picture inside the feature guide. For each of the guide's four pages it plays a
// short looping demonstration: a real shelf view filled with example entries and clipboard
// clips, an imitated file manager, a pointer, a dragged file and a click ring; on page 0, while
// shake summoning lacks Input Monitoring, the permission walkthrough instead. A small button
// steps to the next scene. The frame timer runs only while the guide presents the demo, the
// window shows and Reduce Motion is off; with Reduce Motion each page shows a still scene.
//
// It never touches the user's shelf, files or clipboard: its files name a folder that does not
// exist, its clips copy into a private in-memory pasteboard, and its shelf is drawn from an
// off-screen view that takes no input and no drops.
class FeatureDemonstrationView final : public AuxiliarySurfaceView {
  Q_OBJECT

 public:
  using Timeline = FeatureDemonstrationTimeline;
  static constexpr int frameIntervalMilliseconds = 16;
  static constexpr double cornerRadius = 24;
  static constexpr const char* demoPasteboardPrefix = "trovane-demo-";
  static constexpr const char* textClip = "A little idea for tomorrow.";

  explicit FeatureDemonstrationView(QWidget* parent = nullptr);
  ~FeatureDemonstrationView() override;

  // Shows a guide page (0 to 3) from its first scene and starts playing.
  void showStep(int step);
  // The guide's stop: the picture stays where it is.
  void stopDemo();
  // True while shake summoning lacks Input Monitoring: page 0 shows the walkthrough.
  bool showsPermissionWalkthrough() const { return showsPermissionWalkthrough_; }
  void setShowsPermissionWalkthrough(bool shows);
  // Starts or stops the frame timer for the Reduce Motion setting; also run on its change.
  void refreshMotionPreference();
  // The next-scene button: jumps to the next scene's time.
  void advance();
  // Poses the demonstration at a time since the loop's start.
  void setTime(double time);
  // The frame timer's work: poses the current loop time while the window shows. A window that
  // does not show stops the timer until it shows again: nothing is computed for a hidden picture.
  void tick();

  // The Reduce Motion query (by default the desktop's setting) and the monotonic clock in
  // seconds; tests replace them.
  std::function<bool()> reduceMotionEnabled;
  std::function<double()> clock;

  int step() const { return step_; }
  std::size_t phase() const { return phase_; }
  double elapsed() const { return elapsed_; }
  bool isPresenting() const { return isPresenting_; }
  bool isTimerRunning() const { return timer_.isActive(); }
  FeatureDemonstrationMode mode() const { return {step_, showsPermissionWalkthrough_}; }
  const std::string& narration() const { return narration_; }
  // The demo's own clipboard, private to this view.
  const Pasteboard& demoPasteboard() const;
  // Parts, for the guide's tests and this view's.
  ShelfView& shelf() const { return *shelf_; }
  DemoViewport& viewport() const { return *viewport_; }
  DemoViewport& finderViewport() const { return *finderViewport_; }
  WalkthroughView& walkthrough() const { return *walkthrough_; }
  ShelfIconButton& nextSceneButton() const { return *nextScene_; }
  const QWidget& pointer() const;
  const QWidget& draggedFile() const;
  const QWidget& clickRing() const;
  const QWidget& menuIcon() const;
  double clickRingOpacity() const;
  const DemoFinderPicture& finder() const { return finder_; }
  FeatureDemonstrationLayout currentLayout() const;
  // How often the pointer, the dragged file, the click ring or the shelf's opacity took a new
  // pose, and how often the card behind them was drawn (not copied): a frame that changes
  // nothing adds to neither.
  int poseChanges() const { return poseChanges_; }
  int cardDrawings() const { return cardDrawings_; }
  // How often the demo shelf itself was drawn (scenes showing the same reuse one drawing).
  int shelfPictureDrawings() const { return shelfPictureDrawings_; }

  void applyTheme() override;

  // An example file entry under "/Trovane Example/".
  static ShelfEntry exampleFile(const std::string& name, bool pinned);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void renderScene();
  void updateMotion();
  void layoutParts();
  void renderShelfPicture();
  std::vector<ClipboardHistory::Item> clips(const Timeline::Scene& scene) const;
  bool windowShows() const;
  // Stops the frame timer until the window shows again (it then resumes without moving the start).
  void pauseUntilShown();

  struct Services;
  std::unique_ptr<Services> services_;
  std::unique_ptr<MemoryPasteboard> demoPasteboard_;
  std::unique_ptr<ClipboardWatcher> demoClipboard_;
  std::unique_ptr<ShelfView> shelf_;
  std::vector<QPointer<ShelfView>> retiredShelves_;
  DemoViewport* finderViewport_;
  DemoViewport* viewport_;
  WalkthroughView* walkthrough_;
  ShelfDecorationImageView* menuIcon_;
  ShelfIconButton* nextScene_;
  ShelfDecorationImageView* draggedFile_;
  ShelfDecorationImageView* pointer_;
  QWidget* clickRing_;
  DemoFinderPicture finder_;
  QPixmap shelfPicture_;
  bool shelfPictureStale_ = true;
  std::string narration_;
  int step_ = 0;
  std::size_t phase_ = 0;
  QTimer timer_;
  QPointer<QObject> watchedWindow_;
  QPointer<QObject> watchedWindowHandle_;
  bool isPresenting_ = false;
  double startedAt_ = 0;
  double elapsed_ = 0;
  bool showsPermissionWalkthrough_ = false;
  std::optional<std::string> imageClipTiff_;
  struct AppliedLook {
    ShelfThemePalette palette;
    DesktopPreferences preferences;
    ShelfTheme theme;
    bool operator==(const AppliedLook&) const = default;
  };
  std::optional<AppliedLook> appliedLook_;
  // What the shelf's picture shows: the scene's entries and clips, the look and the pixel ratio.
  struct ShelfPictureKey {
    std::vector<Timeline::ExampleFile> files;
    bool textClip = false;
    bool imageClip = false;
    bool pressedClip = false;
    std::optional<AppliedLook> look;
    double ratio = 1;
    bool operator==(const ShelfPictureKey&) const = default;
  };
  std::optional<ShelfPictureKey> shelfPictureKey_;
  int shelfPictureDrawings_ = 0;
  std::optional<FeatureDemonstrationLayout::Decorations> posed_;
  int poseChanges_ = 0;
  QPixmap card_;
  QColor cardBorder_;
  QColor cardFill_;
  int cardDrawings_ = 0;
};

}  // namespace trovane
