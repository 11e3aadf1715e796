#pragma once

#include "app/items/AuxiliarySurfaceView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>

namespace trovane {

// The report panel's content, on the themed surface of the secondary windows (which paints and
// recolours it): the editable report text, the send, cancel and copy buttons, and a line for a
// failed hand-over. The view adds only its layout, from the bottom left as the design gives it.
class ProblemReportView : public AuxiliarySurfaceView {
 public:
  static constexpr int defaultWidth = 620;
  static constexpr int defaultHeight = 520;

  explicit ProblemReportView(QWidget* parent);

  QPlainTextEdit* scrollView() const { return textView_; }
  QPlainTextEdit* textView() const { return textView_; }
  QPushButton* sendButton() const { return sendButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QPushButton* copyButton() const { return copyButton_; }
  QLabel* errorLabel() const { return errorLabel_; }

  std::function<void(const std::string& text)> onSend;
  std::function<void()> onCancel;
  std::function<void(const std::string& text)> onCopy;

  void send();
  void cancel();
  void copyReport();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutParts();
  std::string currentText() const;

  QPlainTextEdit* textView_;
  QPushButton* sendButton_;
  QPushButton* cancelButton_;
  QPushButton* copyButton_;
  QLabel* errorLabel_;
};

}  // namespace trovane
