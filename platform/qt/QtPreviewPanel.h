#pragma once

#include "platform/PreviewPanel.h"

#include <QImage>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace trovane {

// The preview window: a floating top-level window that shows one file of its list at a time. An
// image is decoded through QImageReader and scaled down to fit, the head of a text file is shown
// read-only, anything else (folders, other files, a file that went away) as its icon, name, kind
// and size. Left and Right (or the arrow buttons) step through the list, Escape and Space close it.
// Files are read on a worker thread, so a large image never holds up the GUI thread; the answer
// for an item the user already left is dropped. GUI thread only.
class QtPreviewPanel final : public QWidget, public PreviewPanel {
  Q_OBJECT

 public:
  // The largest part of a text file that is read and shown.
  static constexpr std::size_t textHeadByteCount = 64 * 1024;
  // Images are decoded at most this large on either side (then scaled to the window).
  static constexpr int largestDecodedSide = 2048;

  explicit QtPreviewPanel(QWidget* parent = nullptr);
  ~QtPreviewPanel() override;

  bool isVisible() const override;
  void setItems(std::vector<std::string> paths) override;
  void reloadItems() override;
  void show() override;
  std::optional<std::string> currentItem() const override;

  // What a screen reader calls the two arrow buttons (the application's texts).
  void setButtonNames(const QString& previous, const QString& next);
  // Runs a read of the shown file off the GUI thread; false when it was refused, and then it
  // never runs. Without one, the toolkit's shared pool reads.
  std::function<bool(std::function<void()>)> readInBackground;
  QWidget* previousButton() const;
  QWidget* nextButton() const;

  // One item on (+1) or back (-1), stopping at either end.
  void step(int direction);
  // Whether the current item's content is still being read.
  bool isLoading() const { return loading_; }

  // What a file turned out to be, read off the GUI thread.
  struct Content {
    enum class Kind { image, text, file };
    Kind kind = Kind::file;
    QImage image;
    QString text;
    QString kindText;
    QString iconName;
    QString genericIconName;
    std::optional<std::int64_t> size;
    bool isFolder = false;
  };
  // Reads what the preview shows of `path`; safe on any thread.
  static Content read(const QString& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void showCurrent();
  void display(std::uint64_t generation, Content content);
  void fitImage();
  void updateControls();

  std::vector<std::string> pending_;
  std::vector<std::string> shown_;
  std::size_t index_ = 0;
  // Counts every load; an answer of an older one is dropped.
  std::uint64_t generation_ = 0;
  bool loading_ = false;
  QImage image_;

  QToolButton* previous_;
  QToolButton* next_;
  QLabel* counter_;
  QStackedWidget* pages_;
  QLabel* imageView_;
  QPlainTextEdit* textView_;
  QLabel* iconView_;
  QLabel* nameView_;
  QLabel* detailsView_;
};

}  // namespace trovane
