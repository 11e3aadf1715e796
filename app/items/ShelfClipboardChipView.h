#pragma once

#include "app/items/ShelfColor.h"
#include "app/items/ShelfItemServices.h"
#include "app/items/ShelfThemePalette.h"
#include "core/model/ClipboardHistory.h"
#include "foundation/ShelfRect.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QMenu;

namespace trovane {

class ShelfDecorationImageView;
class ShelfIconButton;

// One capture of the clipboard history in the shelf's clipboard strip: a kind glyph, a one-line
// preview, a copy button and a delete button. A click anywhere on it (or on the copy button)
// asks the owner to put the capture back on the clipboard; when that worked the copy glyph
// turns into a green check mark for 1.2 seconds and a confirmation is spoken. Made by the shelf
// view each time the history changes; never reused.
class ShelfClipboardChipView : public QWidget {
  Q_OBJECT

 public:
  // Frames of the chip's parts in its bottom-left coordinates.
  struct Layout {
    ShelfRect deleteButton;
    ShelfRect copyButton;
    ShelfRect typeIcon;
    ShelfRect label;
    bool operator==(const Layout&) const = default;
  };
  static Layout layout(ShelfSize bounds);
  // "photo" for a capture with image data, "link" for a web address, else "text.alignleft".
  static std::string typeSymbolName(const PasteboardSnapshot& snapshot);

  static constexpr int copyConfirmationMilliseconds = 1200;

  ShelfClipboardChipView(ClipboardHistory::Item item, std::optional<int> recencyRank, QWidget* parent = nullptr,
                         const ShelfItemServices& services = ShelfItemServices::shared());

  // The copy request; true when the capture is back on the clipboard.
  std::function<bool(const ClipboardHistory::Item&)> onClick;
  // Remove the capture from the history.
  std::function<void(const ClipboardHistory::Item&)> onDelete;
  // Keep the capture's content (files) on the shelf.
  std::function<void(const PasteboardSnapshot&)> onStore;
  // Speaks a confirmation; by default through the announcer service (nothing for an empty text).
  std::function<void(const std::string&)> postAccessibilityAnnouncement;
  // Shows the context menu at a global position and answers the chosen entry. Runs a nested
  // event loop by default; tests replace it.
  std::function<QAction*(QMenu& menu, const QPoint& globalPosition)> presentMenu;

  const ClipboardHistory::Item& item() const { return item_; }
  std::optional<int> recencyRank() const { return recencyRank_; }

  const std::optional<ShelfThemePalette>& palette() const { return palette_; }
  // Stores the palette; `applyColors()` follows by the caller, as for every chip.
  void setPalette(const ShelfThemePalette& palette) { palette_ = palette; }
  void applyColors();

  // The copy action; true when the capture was copied.
  bool accessibilityPerformPress();
  void copyTapped() { accessibilityPerformPress(); }
  void deleteTapped();
  // The menu offering to keep a capture of files on the shelf; none for other captures.
  std::unique_ptr<QMenu> buildContextMenu();

  // The point (in the parent's coordinates) reaches the delete button, the copy button or the
  // chip itself; nothing outside or when hidden.
  QWidget* hitTest(const QPoint& pointInParent);

  bool isHovered() const { return isHovered_; }
  void setHovered(bool hovered);
  bool isShowingCopyConfirmation() const { return isShowingCopyConfirmation_; }
  // Ends the check mark (the confirmation timer's end).
  void endCopyConfirmation() { setCopyGlyph(false); }
  const QTimer& copyFlashReset() const { return copyFlashReset_; }

  // Parts and colours, for the shelf and for tests.
  const QLabel& label() const { return *label_; }
  const ShelfDecorationImageView& typeIcon() const { return *typeIcon_; }
  const ShelfDecorationImageView& copyIcon() const { return *copyIcon_; }
  ShelfIconButton& copyButton() const { return *copyButton_; }
  ShelfIconButton& deleteButton() const { return *deleteButton_; }
  const ShelfColor& backgroundColor() const { return background_; }
  const ShelfColor& separatorColor() const { return separator_; }
  const ShelfColor& inkColor() const { return ink_; }
  const ShelfColor& secondaryTint() const { return secondaryTint_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void setCopyGlyph(bool copied);
  void flashCopied();

  const ShelfItemServices& services_;
  ClipboardHistory::Item item_;
  std::optional<int> recencyRank_;
  std::optional<ShelfThemePalette> palette_;
  bool isHovered_ = false;
  bool isShowingCopyConfirmation_ = false;
  QString fullPreview_;

  QLabel* label_;
  ShelfDecorationImageView* typeIcon_;
  ShelfIconButton* copyButton_;
  ShelfDecorationImageView* copyIcon_;
  ShelfIconButton* deleteButton_;
  QTimer copyFlashReset_;

  ShelfColor background_;
  ShelfColor separator_;
  ShelfColor ink_;
  ShelfColor secondaryTint_;
};

}  // namespace trovane
