#pragma once

#include "app/items/AuxiliarySurfaceView.h"
#include "app/onboarding/GuideSceneViews.h"
#include "app/onboarding/OnboardingAction.h"
#include "app/onboarding/OnboardingSettings.h"
#include "app/onboarding/ShakeReadinessCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;

namespace trovane {

// The feature guide's content: four pages (summoning the shelf, pinning, the clipboard and
// screenshots, where everything lives afterwards), each a scrolling column of a title, a text,
// the page's controls and a status text, with the page's scene beside or above it and the
// navigation buttons below. The controls show the last settings snapshot and send every change
// as an action; the view changes no setting itself and rebuilds its page from each new snapshot.
class FeatureOnboardingView final : public AuxiliarySurfaceView {
  Q_OBJECT

 public:
  static constexpr int pageCount = 4;

  explicit FeatureOnboardingView(QWidget* parent = nullptr);

  // Keeps the snapshot and rebuilds the current page.
  void update(const OnboardingSettings& settings);
  // Rebuilds the current page from the stored snapshot.
  void rebuild();
  // Stops the scene's animation.
  void stopDemo();
  // Shows the scene of a page from its start.
  void showDemo(int step);
  // Key titles follow the keyboard layout, here and in an open shortcut picker.
  void keyboardLayoutDidChange();

  void back();
  void next();
  void finish();

  int step() const { return step_; }
  void setStep(int step) { step_ = step; }
  void setResetScroll(bool reset) { resetScroll_ = reset; }
  const OnboardingSettings& settings() const { return settings_; }
  const ShelfSummonHotKey& enabledHotkey() const { return enabledHotkey_; }
  // The page's status text as shown.
  std::string statusText() const;
  std::string titleText() const;
  // The scene: the page it shows, whether it runs, whether it walks through the permission.
  int demoStep() const { return demoStep_; }
  bool isDemoPresenting() const { return demoPresenting_; }
  bool showsPermissionWalkthrough() const { return showsPermissionWalkthrough_; }

  ShakeReadinessCard* readinessCard() const { return readinessCard_; }
  QWidget* demoView() const { return demo_.view; }
  QScrollArea* scrollView() const { return scroll_; }
  QWidget* document() const { return document_; }
  QWidget* options() const { return options_; }
  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* bodyLabel() const { return bodyLabel_; }
  QLabel* statusLabel() const { return statusLabel_; }
  QLabel* stepLabel() const { return stepLabel_; }
  QPushButton* backButton() const { return backButton_; }
  QPushButton* nextButton() const { return nextButton_; }
  QPushButton* skipButton() const { return skipButton_; }
  // The page's own controls while the page shows them; none otherwise.
  QCheckBox* hotkeyCheckBox() const { return hotkeyCheckBox_; }
  QComboBox* hotkeyPopUp() const { return hotkeyPopUp_; }
  QPushButton* customizeHotkeyButton() const { return customizeButton_; }
  QPushButton* practiceRowButton() const { return practiceButton_; }
  QCheckBox* clipboardCheckBox() const { return clipboardCheckBox_; }
  QCheckBox* screenshotsCheckBox() const { return screenshotsCheckBox_; }
  QPushButton* openShelfButton() const { return openShelfButton_; }
  QCheckBox* loginCheckBox() const { return loginCheckBox_; }

  // The part of the view that holds only the picture, in the view's own coordinates: the
  // picture's side of the view from its edges to halfway across the gap to the text, and down to
  // just above the buttons (beside the text), or down to halfway to the text (above it). A window
  // laid over this part leaves every text and control of the guide in sight.
  QRect pictureArea() const;
  // Where the keyboard goes on a new page: its first enabled control.
  QWidget* firstFocusableControl() const;
  // The hot-key line of the status texts.
  std::string hotkeyStatus() const;
  ShakeReadinessCard::Actions readinessActions() const;

  void applyTheme() override;

  std::function<void()> onFinish;
  std::function<void(int step)> onStep;
  std::function<void(const OnboardingAction& action)> onAction;

  // The control actions, as the controls call them.
  void toggleHotkey(bool on);
  void changeHotkey(int index);
  void customizeHotkey();
  void changeClipboard(bool on);
  void changeScreenshots(bool on);
  void changeLogin();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The open shortcut picker's handler for a new keyboard layout; empty without one.
  std::function<void()> pickerLayoutChanged_;
  void send(const OnboardingAction& action);
  void clearOptions();
  void addHotkeyOptions();
  void addActionRow(const ShakeReadinessCard::Actions& actions);
  void addControl(QWidget* control);
  // The controls' column: each control at its own height, 12 points apart; its total height.
  int placeControls(int width);
  QCheckBox* addCheckBox(const std::string& title, bool checked);
  void layoutParts();
  int labelHeight(const QLabel& label, int width) const;

  OnboardingSettings settings_;
  ShelfSummonHotKey enabledHotkey_ = ShelfSummonHotKey::functionKey(6);
  bool resetScroll_ = true;
  int step_ = 0;

  QScrollArea* scroll_;
  QWidget* document_;
  QLabel* titleLabel_;
  QLabel* bodyLabel_;
  QWidget* options_;
  // The page's controls in `options_`, top to bottom.
  std::vector<QWidget*> controls_;
  QLabel* statusLabel_;
  GuideScene demo_;
  int demoStep_ = 0;
  bool demoPresenting_ = false;
  bool showsPermissionWalkthrough_ = false;
  ShakeReadinessCard* readinessCard_;
  QPushButton* backButton_;
  QPushButton* nextButton_;
  QPushButton* skipButton_;
  QLabel* stepLabel_;

  QPointer<QCheckBox> hotkeyCheckBox_;
  QPointer<QComboBox> hotkeyPopUp_;
  QPointer<QPushButton> customizeButton_;
  QPointer<QPushButton> practiceButton_;
  QPointer<QCheckBox> clipboardCheckBox_;
  QPointer<QCheckBox> screenshotsCheckBox_;
  QPointer<QPushButton> openShelfButton_;
  QPointer<QCheckBox> loginCheckBox_;
};

}  // namespace trovane
