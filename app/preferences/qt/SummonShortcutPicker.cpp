/*
 * Shows a hot-key choice as a combo box and check boxes, with `choice_` holding the state and the
 * widgets only mirroring it. User input goes from a widget signal into `choice_` and then to
 * changed(), which enables or disables the apply button. In the other direction showChoice()
 * refills the combo box from `choice_`, with `rebuilding_` set so that its own signals are not
 * taken for input. present() wraps one modal run and reports the accepted key.
 */
#include "app/preferences/qt/SummonShortcutPicker.h"

#include "core/model/LocalizedText.h"
#include "platform/qt/FrontWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace trovane {

SummonShortcutPicker::SummonShortcutPicker(const ShelfSummonHotKey& current,
                                           SummonShortcutChoice::KeyTitleSource keyTitles, QWidget* parent)
    : QDialog(parent), choice_(current, std::move(keyTitles)), keyPicker_(new QComboBox) {
  setWindowTitle(QString::fromStdString(L("선반 단축키 설정")));
  auto* message = new QLabel(QString::fromStdString(L("선반 단축키 설정")));
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  auto* information = new QLabel(QString::fromStdString(
      L("키와 함께 누를 보조 키를 선택하십시오. 문자·숫자·Space에는 ⌘, ⌥, ⌃ 중 하나가 필요합니다.")));
  information->setWordWrap(true);

  // The accessory: the key pop-up above two rows of two check boxes (340 by 115 points).
  auto* accessory = new QWidget;
  accessory->setFixedSize(340, 115);
  keyPicker_->setParent(accessory);
  keyPicker_->setAccessibleName(QString::fromStdString(L("키")));
  // Positions are written as distances from the bottom edge and flipped for Qt, whose y grows
  // downwards: 115 - 78 - 28 puts the top at 9.
  keyPicker_->setGeometry(0, 115 - 78 - 28, 150, 28);
  for (std::size_t i = 0; i < modifierButtons_.size(); ++i) {
    const std::string_view title = SummonShortcutChoice::modifierOptions[i].name;
    auto* box = new QCheckBox(QString::fromUtf8(title.data(), qsizetype(title.size())), accessory);
    // Odd indexes go to the right column and each pair shares a row: boxes 0 and 1 get y 40, so
    // top 51, and boxes 2 and 3 get y 8, so top 83.
    const int x = i % 2 == 1 ? 170 : 0;
    const int y = 40 - 32 * int(i / 2);
    box->setGeometry(x, 115 - y - 24, 170, 24);
    // Set before connecting: a toggled signal now would reach changed() while `applyButton_` has
    // no value yet.
    box->setChecked(choice_.isModifierChecked(i));
    connect(box, &QCheckBox::toggled, this, [this, i](bool checked) {
      choice_.setModifierChecked(i, checked);
      changed();
    });
    modifierButtons_[i] = box;
  }
  connect(keyPicker_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    // clear() and addItem() move the current index. Without this guard a rebuild would overwrite
    // the selection it is about to restore.
    if (rebuilding_) return;
    // Qt reports -1 when nothing is selected, which `choice_` takes as no value.
    choice_.selectIndex(index < 0 ? std::nullopt : std::optional<std::size_t>(index));
    changed();
  });

  auto* buttons = new QDialogButtonBox;
  applyButton_ = buttons->addButton(QString::fromStdString(L("적용")), QDialogButtonBox::AcceptRole);
  buttons->addButton(QString::fromStdString(L("취소")), QDialogButtonBox::RejectRole);
  applyButton_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message);
  layout->addWidget(information);
  layout->addWidget(accessory);
  layout->addWidget(buttons);
  // Has to come last, since it ends in changed(), which uses `applyButton_`.
  showChoice();
}

void SummonShortcutPicker::refreshKeyTitles() {
  choice_.refreshKeyTitles();
  showChoice();
}

void SummonShortcutPicker::showChoice() {
  rebuilding_ = true;
  keyPicker_->clear();
  for (const std::string& title : choice_.keyTitles()) keyPicker_->addItem(QString::fromStdString(title));
  // The selection is read from `choice_`, not from the combo box, which clear() has just emptied.
  keyPicker_->setCurrentIndex(choice_.selectedIndex() ? int(*choice_.selectedIndex()) : -1);
  rebuilding_ = false;
  changed();
}

void SummonShortcutPicker::changed() { applyButton_->setEnabled(choice_.acceptedHotKey().has_value()); }

void SummonShortcutPicker::present(QWidget* window, const ShelfSummonHotKey& current,
                                   const SummonShortcutChoice::KeyTitleSource& keyTitles,
                                   const LayoutChangeSubscription& subscribe,
                                   const std::function<void(const ShelfSummonHotKey&)>& onSelect) {
  QWidget* owner = window ? window->window() : nullptr;
  SummonShortcutPicker picker(current, keyTitles, owner);
  picker.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  // A dialog with a parent is transient for it, yet a parent that stays on top (the guide), or
  // the shelf, would still cover a dialog that does not.
  FrontWindow::prepare(picker);
  if (subscribe) {
    // The dialog lives on this stack frame, while the subscriber may hold the handler longer. The
    // guarded pointer turns null when the dialog is destroyed, so a late call does nothing.
    QPointer<SummonShortcutPicker> guarded(&picker);
    subscribe([guarded] {
      if (guarded) guarded->refreshKeyTitles();
    });
  }
  picker.show();
  picker.raise();
  picker.activateWindow();
  const int result = picker.exec();
  // Replaces the handler with an empty one as soon as the dialog closes, before the early return,
  // so that cancelling does it too.
  if (subscribe) subscribe({});
  if (result != QDialog::Accepted) return;
  if (const auto key = picker.choice().acceptedHotKey(); key && onSelect) onSelect(*key);
}

}  // namespace trovane
