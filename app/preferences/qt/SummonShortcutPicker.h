#pragma once

#include "app/preferences/SummonShortcutChoice.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace trovane {

// The dialog that chooses the summon hot key: a key pop-up, four modifier check boxes, apply
// and cancel. Apply is enabled only for a combination the hot-key rules allow. The key titles
// follow the keyboard layout while the dialog is open. It only chooses: storing and
// registering the key is the caller's business.
class SummonShortcutPicker final : public QDialog {
 public:
  // Called when the keyboard layout changes; the dialog installs the handler it needs.
  using LayoutChangeSubscription = std::function<void(std::function<void()> onLayoutChanged)>;

  SummonShortcutPicker(const ShelfSummonHotKey& current, SummonShortcutChoice::KeyTitleSource keyTitles,
                       QWidget* parent = nullptr);

  // Rebuilds the key list from fresh titles (the keyboard layout changed).
  void refreshKeyTitles();

  // Runs the dialog: `onSelect` gets the chosen key, at most once, only when apply was pressed
  // with an allowed combination. With a `window`, the dialog belongs to it (transient for it and
  // modal to it); without one it is application-modal. Either way it comes up in front, above
  // the shelf or the guide when they show, and takes the keyboard focus. `subscribe` connects the layout changes to the
  // open dialog (may be empty).
  static void present(QWidget* window, const ShelfSummonHotKey& current,
                      const SummonShortcutChoice::KeyTitleSource& keyTitles, const LayoutChangeSubscription& subscribe,
                      const std::function<void(const ShelfSummonHotKey&)>& onSelect);

  const SummonShortcutChoice& choice() const { return choice_; }
  QComboBox* keyPicker() const { return keyPicker_; }
  QCheckBox* modifierButton(std::size_t index) const { return modifierButtons_.at(index); }
  QPushButton* applyButton() const { return applyButton_; }

 private:
  void changed();
  void showChoice();

  SummonShortcutChoice choice_;
  QComboBox* keyPicker_;
  std::array<QCheckBox*, 4> modifierButtons_{};
  QPushButton* applyButton_;
  bool rebuilding_ = false;
};

}  // namespace trovane
